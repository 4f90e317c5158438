// The DOS extender services the VESA path needs: real-mode interrupt calls, a transfer buffer
// in conventional memory and the mapping of physical memory into the linear address space.
#pragma once

#include <cstddef>
#include <cstdint>

// The registers of a real-mode interrupt call; the callee updates them in place.
struct RealModeRegisters {
    std::uint16_t ax = 0;
    std::uint16_t bx = 0;
    std::uint16_t cx = 0;
    std::uint16_t dx = 0;
    std::uint16_t si = 0;
    std::uint16_t di = 0;
    std::uint16_t es = 0;
};

// Issues software interrupt vector in real mode. Only the video BIOS (10h) is present; any
// other vector returns with the registers unchanged.
void realModeInterrupt(std::uint8_t vector, RealModeRegisters* registers);

// The transfer buffer: a block of conventional memory that real-mode code can reach.
constexpr std::size_t transferBufferBytes = 8192;
std::uint8_t* transferBuffer();
std::uint32_t transferBufferAddress();   // real-mode linear address, a multiple of 16

// Resolves a real-mode segment:offset for length bytes; nullptr when the range is not all inside
// the conventional memory the extender owns (the transfer buffer).
std::uint8_t* conventionalMemory(std::uint16_t segment, std::uint16_t offset, std::size_t length);

// DPMI function 0800h: maps size bytes of physical memory at physical; false when refused.
bool mapPhysicalRegion(std::uint32_t physical, std::uint32_t size, std::uint8_t** linear);
