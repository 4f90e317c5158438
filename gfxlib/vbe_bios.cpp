// SPDX-License-Identifier: MIT
#include "gfxlib/vbe_bios.h"

#include <algorithm>
#include <cstring>

#include "gfxlib/byte_order.h"
#include "gfxlib/conventional_memory.h"
#include "gfxlib/host.h"
#include "gfxlib/screen.h"
#include "gfxlib/vbe_test_interface.h"
#include "gfxlib/video_memory.h"

namespace tolvin {

namespace {

// Simulates the video BIOS of an SVGA card. Calls enter through videoBiosInterrupt, which logs the
// VBE ones and passes them to a handler per function; the handlers answer in the caller's
// registers or memory block and keep mode, window and display start in one shared Adapter.
// vbeScanout turns that state into a view of video memory. In a banked mode programs write to
// windowAperture, so commitWindow has to run while the old mode and position are still in force,
// and loadWindow once the new ones are.
struct VbeMode {
    std::uint16_t number;
    std::uint16_t width;
    std::uint16_t height;
    std::uint16_t bytesPerScanLine;   // per plane
    std::uint8_t bitsPerPixel;
    std::uint8_t planes;
    std::uint8_t memoryModel;         // 3 planar, 4 packed pixel
    std::uint16_t granularityKb;
    bool linearCapable;
};

// 0x102 is the standard's 16-colour planar mode, listed as such; 0x120 is this card's own.
constexpr VbeMode modeTable[] = {
    {0x100, 640, 400, 640, 8, 1, 4, 64, true},
    {0x101, 640, 480, 640, 8, 1, 4, 64, true},
    {0x102, 800, 600, 100, 4, 4, 3, 64, false},
    {0x103, 800, 600, 1024, 8, 1, 4, 4, true},
    {0x105, 1024, 768, 1024, 8, 1, 4, 4, true},
    {0x107, 1280, 1024, 1280, 8, 1, 4, 4, true},
    {0x120, 1600, 1200, 1600, 8, 1, 4, 4, true},
};

constexpr std::uint32_t linearFrameBufferAddress = 0xE0000000;
constexpr std::uint16_t vbeSuccess = 0x004F;
constexpr std::uint16_t vbeFailed = 0x014F;
constexpr std::uint16_t vbeInvalidInMode = 0x034F;

// A null mode means a VGA or text mode. windowPosition counts granularity units of the current
// mode, so it has no meaning without one; enterMode resets both together.
struct Adapter {
    VbeTestCard card;
    std::uint32_t memoryBytes = 0;
    const VbeMode* mode = nullptr;
    bool linear = false;
    std::uint16_t windowPosition = 0;
    std::uint16_t displayLine = 0;
    std::uint16_t displayPixel = 0;
    std::vector<VbeTestCall> calls;
};

// The state is built on the first call, so videoMemorySize is not asked during static
// initialisation unless something calls in that early.
Adapter& adapter() {
    static Adapter state = [] {
        Adapter fresh;
        fresh.card.memoryBytes = videoMemorySize();
        fresh.memoryBytes = videoMemorySize();
        return fresh;
    }();
    return state;
}

std::uint8_t windowAperture[vgaWindowBytes];

std::uint32_t pageBytes(const VbeMode& mode) {
    return std::uint32_t{mode.bytesPerScanLine} * mode.height;   // per plane
}

// Planes share the memory equally, so sizes are compared per plane: with 256 KB, mode 0x102 has
// 65536 bytes a plane and needs 100 * 600 = 60000.
std::uint32_t memoryPerPlane(const VbeMode& mode) {
    return adapter().memoryBytes / mode.planes;
}

bool modeFits(const VbeMode& mode) {
    return pageBytes(mode) <= memoryPerPlane(mode);
}

// A listed mode too big for the installed memory is treated like an unknown number. With 1 MB,
// 0x107 needs 1310720 bytes and gives nullptr.
const VbeMode* findMode(std::uint16_t number) {
    for (const VbeMode& mode : modeTable) {
        if (mode.number == number) return modeFits(mode) ? &mode : nullptr;
    }
    return nullptr;
}

bool windowInUse() {
    const Adapter& a = adapter();
    return a.mode && !a.linear;
}

// Needs a mode in force, as it dereferences a.mode. Position 3 is byte 12288 at 4 KB granularity
// but 196608 at 64 KB.
std::uint32_t windowOffset() {
    const Adapter& a = adapter();
    return std::uint32_t{a.windowPosition} * a.mode->granularityKb * 1024;
}

// Near the end of memory less than a full window is backed. With 1 MB and 4 KB granularity,
// position 255 starts at 1044480 and spans 4096 bytes. The subtraction cannot wrap because
// windowControl refuses offsets at or past the end.
std::uint32_t windowSpan() {
    return std::min(vgaWindowBytes, adapter().memoryBytes - windowOffset());
}

// The window is a copy of video memory at its position, written back before it moves.
void commitWindow() {
    if (windowInUse()) std::memcpy(videoMemory() + windowOffset(), windowAperture, windowSpan());
}

void loadWindow() {
    std::fill_n(windowAperture, vgaWindowBytes, std::uint8_t{0xFF});   // open bus past memory
    if (windowInUse()) std::memcpy(windowAperture, videoMemory() + windowOffset(), windowSpan());
}

// A real-mode far pointer (offset, then segment) to byte offset of the caller's block.
void putFarPointer(std::uint8_t* block, int field, const RealModeRegisters* r, int offset) {
    // The linear address is split again so that the offset part stays below 16: es 0x1000, di 0x20
    // and offset 34 make 0x10042, stored as offset 2, segment 0x1004.
    const std::uint32_t address = std::uint32_t{r->es} * 16 + r->di + std::uint32_t(offset);
    putLittleEndian16(block + field, std::uint16_t(address & 15));
    putLittleEndian16(block + field + 2, std::uint16_t(address >> 4));
}

// Copies the terminating zero too and returns the offset just after it, where the next string can
// go.
int putString(std::uint8_t* block, int offset, const char* text) {
    const std::size_t length = std::strlen(text) + 1;
    std::memcpy(block + offset, text, length);
    return offset + int(length);
}

std::uint16_t controllerInfo(RealModeRegisters* r) {
    std::uint8_t* block = conventionalMemory(r->es, r->di, 512);
    if (!block) return vbeFailed;
    // The caller's signature must be read before the block is cleared. It decides whether 512 or
    // 256 bytes are written, so a caller that did not ask for VBE 2.0 gets nothing past byte 255.
    const bool vbe2 = std::memcmp(block, "VBE2", 4) == 0;
    std::fill_n(block, vbe2 ? 512 : 256, std::uint8_t{0});
    std::memcpy(block, "VESA", 4);
    putLittleEndian16(block + 4, 0x0200);
    putLittleEndian32(block + 10, 0);   // capabilities: fixed 6-bit DAC, VGA compatible
    int at = 34;           // the mode list goes into the reserved area
    putFarPointer(block, 14, r, at);
    for (const VbeMode& mode : modeTable) {
        if (modeFits(mode)) {
            putLittleEndian16(block + at, mode.number);
            at += 2;
        }
    }
    putLittleEndian16(block + at, 0xFFFF);
    at += 2;
    // Memory is reported in 64 KB units: 1 MB gives 16.
    putLittleEndian16(block + 18, std::uint16_t(adapter().memoryBytes >> 16));
    if (!vbe2) {
        // Without the VBE 2.0 area the string follows the mode list. Seven modes and the end mark
        // end at byte 50, so it still fits in 256 bytes.
        putFarPointer(block, 6, r, at);
        putString(block, at, "plexo virtual SVGA");
        return vbeSuccess;
    }
    putLittleEndian16(block + 20, 0x0100);
    at = 256;              // VBE 2.0 strings go into the OEM data area
    putFarPointer(block, 6, r, at);
    at = putString(block, at, "plexo virtual SVGA");
    putFarPointer(block, 22, r, at);
    at = putString(block, at, "plexo");
    putFarPointer(block, 26, r, at);
    at = putString(block, at, "Virtual VBE 2.0 adapter");
    putFarPointer(block, 30, r, at);
    putString(block, at, "1.0");
    return vbeSuccess;
}

std::uint16_t modeInfo(RealModeRegisters* r) {
    const VbeMode* mode = findMode(r->cx);
    std::uint8_t* block = conventionalMemory(r->es, r->di, 256);
    if (!mode || !block) return vbeFailed;
    const bool linear = mode->linearCapable && adapter().card.linearFrameBuffer;
    std::fill_n(block, 256, std::uint8_t{0});
    // Supported, extended information, TTY output, colour, graphics, not VGA compatible.
    putLittleEndian16(block, std::uint16_t(0x3F | (linear ? 0x80 : 0)));
    block[2] = 0x07;   // window A exists, readable, writeable; no window B
    putLittleEndian16(block + 4, mode->granularityKb);
    putLittleEndian16(block + 6, 64);
    putLittleEndian16(block + 8, 0xA000);
    putLittleEndian16(block + 16, mode->bytesPerScanLine);
    putLittleEndian16(block + 18, mode->width);
    putLittleEndian16(block + 20, mode->height);
    block[22] = 8;
    block[23] = 16;
    block[24] = mode->planes;
    block[25] = mode->bitsPerPixel;
    block[26] = 1;
    block[27] = mode->memoryModel;
    // Stores the number of whole pages less one, capped to a byte. With 1 MB, mode 0x101 has
    // 1048576 / 307200 = 3 pages and stores 2. findMode has checked that one page fits, so the
    // subtraction cannot go below 0.
    block[29] = std::uint8_t(std::min<std::uint32_t>(memoryPerPlane(*mode) / pageBytes(*mode) - 1, 255));
    block[30] = 1;
    if (linear) putLittleEndian32(block + 40, linearFrameBufferAddress);
    return vbeSuccess;
}

// A mode switch puts the window and the display start back at 0; nullptr is a VGA mode.
void enterMode(Adapter* a, const VbeMode* mode, bool linear) {
    a->mode = mode;
    a->linear = linear;
    a->windowPosition = 0;
    a->displayLine = 0;
    a->displayPixel = 0;
}

// Bit 14 of BX asks for the linear frame buffer and bit 15 for keeping memory. All refusals come
// before enterMode, so a failed call leaves the current mode untouched.
std::uint16_t setMode(RealModeRegisters* r) {
    const bool linear = (r->bx & 0x4000) != 0;
    const bool keepMemory = (r->bx & 0x8000) != 0;
    const VbeMode* mode = findMode(r->bx & 0x3FFF);
    if (!mode) return vbeFailed;
    if (linear && !(mode->linearCapable && adapter().card.linearFrameBuffer)) return vbeFailed;
    if (!videoMemory()) return vbeFailed;   // no memory for the adapter's pages
    Adapter& a = adapter();
    enterMode(&a, mode, linear);
    if (!keepMemory) std::fill_n(videoMemory(), a.memoryBytes, std::uint8_t{0});
    // Follows the clearing so that the window shows the new contents; in a linear mode it is just
    // filled with 0xFF.
    loadWindow();
    return vbeSuccess;
}

std::uint16_t currentVbeMode(RealModeRegisters* r) {
    const Adapter& a = adapter();
    r->bx = a.mode ? std::uint16_t(a.mode->number | (a.linear ? 0x4000 : 0))
                   : std::uint16_t(currentMode & 0xFF);
    return vbeSuccess;
}

std::uint16_t windowControl(RealModeRegisters* r) {
    Adapter& a = adapter();
    if (!windowInUse()) return vbeInvalidInMode;
    if ((r->bx & 0xFF) != 0) return vbeFailed;   // window B does not exist
    switch (r->bx >> 8) {
    case 0: {
        // With 1 MB and 4 KB granularity, position 255 is the last accepted; 256 gives 1048576 and
        // is refused before anything moves.
        const std::uint32_t offset = std::uint32_t{r->dx} * a.mode->granularityKb * 1024;
        if (offset >= a.memoryBytes) return vbeFailed;
        // Saves the window at its old position; once windowPosition changes, the same bytes would
        // land in the wrong place.
        commitWindow();
        a.windowPosition = r->dx;
        loadWindow();
        return vbeSuccess;
    }
    case 1:
        r->dx = a.windowPosition;
        return vbeSuccess;
    default:
        return vbeFailed;
    }
}

std::uint16_t displayStart(RealModeRegisters* r) {
    Adapter& a = adapter();
    if (!a.mode) return vbeInvalidInMode;
    const std::uint8_t request = std::uint8_t(r->bx);
    if (request == 0x01) {
        r->bx = 0;
        r->cx = a.displayPixel;
        r->dx = a.displayLine;
        return vbeSuccess;
    }
    if (request != 0x00 && request != 0x80) return vbeFailed;
    const VbeMode& mode = *a.mode;
    // Visible bytes of a row per plane, rounded up: 800 for mode 0x103, although its lines are
    // 1024 bytes apart, and 100 for 0x102.
    const std::uint32_t rowBytes = (std::uint32_t{mode.width} * mode.bitsPerPixel / mode.planes + 7) / 8;
    const std::uint64_t start = std::uint64_t{r->dx} * mode.bytesPerScanLine
                              + std::uint64_t{r->cx} * mode.bitsPerPixel / mode.planes / 8;
    const std::uint64_t end = start + std::uint64_t{mode.height - 1u} * mode.bytesPerScanLine + rowBytes;
    if (end > memoryPerPlane(mode)) return vbeFailed;
    if (request == 0x80) host::waitRetrace();   // the new start is latched by the retrace
    a.displayLine = r->dx;
    a.displayPixel = r->cx;
    return vbeSuccess;
}

std::uint16_t vbeFunction(RealModeRegisters* r) {
    switch (r->ax & 0xFF) {
    case 0x00: return controllerInfo(r);
    case 0x01: return modeInfo(r);
    case 0x02: return setMode(r);
    case 0x03: return currentVbeMode(r);
    case 0x05: return windowControl(r);
    case 0x07: return displayStart(r);
    default: return r->ax;   // not offered by this BIOS: AX comes back as it went in
    }
}

void legacyModeSet(std::uint8_t) {
    // Must precede enterMode, which clears the mode and so makes commitWindow do nothing.
    commitWindow();
    enterMode(&adapter(), nullptr, false);
}

}  // namespace

void videoBiosInterrupt(RealModeRegisters* registers) {
    const std::uint8_t function = std::uint8_t(registers->ax >> 8);
    if (function == 0x00) {
        legacyModeSet(std::uint8_t(registers->ax));
        return;
    }
    if (function != 0x4F) return;
    Adapter& a = adapter();
    if (!a.card.vbePresent) return;
    // Copies the registers first, since the handlers overwrite them in place.
    VbeTestCall call{registers->ax, registers->bx, registers->cx, registers->dx, 0};
    const std::uint8_t number = std::uint8_t(registers->ax);
    // The bound keeps the shift within the 16-bit mask. A mask of 0x20 hides function 4F05h; the
    // call is still logged, with AX unchanged as its result.
    if (number <= 0x0F && (a.card.missingFunctions >> number & 1)) {
        call.result = registers->ax;
    } else {
        registers->ax = vbeFunction(registers);
        call.result = registers->ax;
    }
    // Dropping the older half at once keeps the trimming off most calls.
    if (a.calls.size() >= 2 * vbeCallLogKept) a.calls.erase(a.calls.begin(), a.calls.end() - vbeCallLogKept);
    a.calls.push_back(call);
}

std::uint8_t* vgaWindow() {
    return windowAperture;
}

VbeScanout vbeScanout() {
    const Adapter& a = adapter();
    // The planar 4-bit mode yields an empty view as well, because its bytes are not one palette
    // index per pixel.
    if (!a.mode || a.mode->bitsPerPixel != 8) return {};
    commitWindow();
    const std::uint32_t start = std::uint32_t{a.displayLine} * a.mode->bytesPerScanLine + a.displayPixel;
    return {videoMemory() + start, a.mode->width, a.mode->height, a.mode->bytesPerScanLine};
}

std::uint8_t* vbePhysicalMemory(std::uint32_t physical, std::uint32_t size) {
    const Adapter& a = adapter();
    if (!a.card.linearFrameBuffer || physical < linearFrameBufferAddress) return nullptr;
    const std::uint32_t offset = physical - linearFrameBufferAddress;
    // Comparing size with what remains after offset avoids a sum that could wrap in 32 bits.
    if (offset > a.memoryBytes || size > a.memoryBytes - offset || !videoMemory()) return nullptr;
    return videoMemory() + offset;
}

void vbeTestUseCard(const VbeTestCard& card) {
    // Runs before the card changes, so that an open window is written back using the old memory
    // size.
    legacyModeSet(3);
    Adapter& a = adapter();
    a.card = card;
    std::uint32_t bytes = card.memoryBytes ? card.memoryBytes : videoMemorySize();
    // Rounding down comes before the limits: 1000000 becomes 983040, while 100000 becomes 65536
    // and is then raised to 262144.
    bytes = std::clamp<std::uint32_t>(bytes & ~0xFFFFu, 256u << 10, videoMemorySize());
    // The card keeps the resolved size, so vbeTestCard reports the real amount even if 0 was
    // passed.
    a.card.memoryBytes = bytes;
    a.memoryBytes = bytes;
    a.calls.clear();
}

VbeTestCard vbeTestCard() {
    return adapter().card;
}

const std::vector<VbeTestCall>& vbeTestCalls() {
    return adapter().calls;
}

void vbeTestClearCalls() {
    adapter().calls.clear();
}

int vbeTestCallCount(std::uint16_t function) {
    int count = 0;
    for (const VbeTestCall& call : adapter().calls) {
        // Compares the low byte alone, so 0x4F05 and 5 count the same calls. Calls already trimmed
        // from the log are not counted.
        if ((call.ax & 0xFF) == (function & 0xFF)) ++count;
    }
    return count;
}

VbeTestState vbeTestState() {
    const Adapter& a = adapter();
    return {std::uint16_t(a.mode ? a.mode->number : 0), a.linear, a.windowPosition, a.displayLine,
            a.displayPixel};
}

}  // namespace tolvin
