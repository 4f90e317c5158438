// SPDX-License-Identifier: MIT
#include "gfxlib/vesa.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "gfxlib/byte_order.h"
#include "gfxlib/dpmi.h"
#include "gfxlib/errors.h"
#include "gfxlib/host.h"
#include "gfxlib/screen.h"
#include "gfxlib/vbe_bios.h"
#include "gfxlib/video_memory.h"
#include "gfxlib/video_steps.h"

namespace tolvin {

// Runs 256-colour VESA modes through BIOS interrupt 10h, passing the information blocks through
// the transfer buffer. vesaVideoInit reads the controller and mode blocks, picks a mapped linear
// frame buffer or the 64 KB banked window, and sets the mode after that. The choice stays in
// linearBase and pageCount, which showFrameVesa tests for each frame to copy bank by bank, flip
// pages or copy in one go. flipPage and currentBank carry over from frame to frame, so a
// successful init starts both at 0.
std::uint8_t* linearBase = nullptr;
int pageCount = 0;
std::uint8_t flipPage = 0;
std::uint16_t currentBank = 0;
std::int32_t windowGranularity = 0;
std::uint8_t vesaControllerInfo[512];
std::uint8_t vesaModeInfo[256];

namespace {

// Offsets into the ModeInfoBlock.
constexpr int modeAttributes = 0;
constexpr int winGranularity = 4;
constexpr int bytesPerScanLine = 16;
constexpr int xResolution = 18;
constexpr int yResolution = 20;
constexpr int numberOfPlanes = 24;
constexpr int bitsPerPixel = 25;
constexpr int numberOfImagePages = 29;
constexpr int physBasePtr = 40;

// The block's 16-bit values are taken as signed.
std::int16_t signed16(const std::uint8_t* block, int offset) {
    return std::int16_t(littleEndian16(block + offset));
}

// AL = 4Fh: the function exists; AH = 0: it worked.
bool functionExists(const RealModeRegisters& r) {
    return (r.ax & 0xFF) == 0x4F;
}

bool functionWorked(const RealModeRegisters& r) {
    return (r.ax >> 8) == 0;
}

void pointAtTransferBuffer(RealModeRegisters* r) {
    // Splits the linear address into segment and offset: 0x12345 gives ES 0x1234 and DI 5, and ES
    // * 16 + DI leads back to it.
    r->es = std::uint16_t(transferBufferAddress() >> 4);
    r->di = std::uint16_t(transferBufferAddress() & 15);
}

ErrorCode vbeCall(RealModeRegisters* r, ErrorCode whenFailed) {
    realModeInterrupt(0x10, r);
    // AL comes first because AH is a status only when the function exists; whenFailed lets each
    // caller name its own error for a refused call.
    if (!functionExists(*r)) return errVesaFunctionNotSupported;
    if (!functionWorked(*r)) return whenFailed;
    return 0;
}

// One byte per pixel in one plane, at most maxScreenLines lines, lines no shorter than the width.
bool libraryServes(const std::uint8_t* info) {
    const int attributes = info[modeAttributes];
    const int width = signed16(info, xResolution);
    const int height = signed16(info, yResolution);
    return (attributes & 0x01) && (attributes & 0x10) && info[bitsPerPixel] == 8 &&
           info[numberOfPlanes] == 1 && width > 0 && height > 0 && height <= maxScreenLines &&
           signed16(info, bytesPerScanLine) >= width;
}

// The window moves in granularity steps, so a 64 KB bank must be a whole number of them.
bool bankableGranularity(std::int32_t granularity) {
    // A granularity of 16 passes, as 64 is four steps of it; 48 leaves a remainder. Testing > 0
    // first keeps zero out of the division.
    return granularity > 0 && granularity <= 64 && 64 % granularity == 0;
}

void textModeBios() {
    RealModeRegisters r;
    r.ax = 0x0003;
    realModeInterrupt(0x10, &r);
}

// Follows a far pointer of a controller block that came through the transfer buffer.
int offsetInBlock(const std::uint8_t* info, int field) {
    const std::uint32_t address = std::uint32_t{littleEndian16(info + field + 2)} * 16 + littleEndian16(info + field);
    // The comparison must come before the subtraction, which is unsigned and would wrap for an
    // address below the buffer. With the buffer at 0x10000, the pointer 1000:0100 gives offset
    // 256, which holds in the copied block too.
    if (address < transferBufferAddress() || address - transferBufferAddress() >= 512) return -1;
    return int(address - transferBufferAddress());
}

}  // namespace

ErrorCode vesaGetInfo(std::uint8_t* block512) {
    std::memcpy(block512, "VBE2", 4);
    std::memcpy(transferBuffer(), block512, 512);
    RealModeRegisters r;
    r.ax = 0x4F00;
    pointAtTransferBuffer(&r);
    realModeInterrupt(0x10, &r);
    // Tests AL and AH together, so a missing function and a failed one both count as no VBE.
    if (r.ax != 0x004F) return errVesaNotDetected;
    std::memcpy(block512, transferBuffer(), 512);
    return std::memcmp(block512, "VESA", 4) == 0 ? 0 : errVesaNotDetected;
}

ErrorCode vesaGetModeInfo(std::uint16_t mode, std::uint8_t* block256) {
    RealModeRegisters r;
    r.ax = 0x4F01;
    r.cx = mode;
    pointAtTransferBuffer(&r);
    const ErrorCode code = vbeCall(&r, errVesaModeNotSupported);
    if (code) return code;
    std::memcpy(block256, transferBuffer(), 256);
    return 0;
}

ErrorCode vesaSetMode(std::uint16_t mode) {
    RealModeRegisters r;
    r.ax = 0x4F02;
    r.bx = mode;
    return vbeCall(&r, errVesaModeNotSupported);
}

ErrorCode vesaSetBank(std::uint16_t bank) {
    if (bank == currentBank) return 0;
    currentBank = bank;
    if (!bankableGranularity(windowGranularity)) return errVesaUnknown;
    // Turns the bank number into window steps: bank 3 starts at 192 KB, which is position 48 at a
    // granularity of 4 KB and 3 at 64 KB.
    const std::uint32_t position = std::uint32_t{bank} * 64 / std::uint32_t(windowGranularity);
    if (position > 0xFFFF) return errVesaUnknown;
    RealModeRegisters r;
    r.ax = 0x4F05;
    r.bx = 0x0000;   // window A, set position
    r.dx = std::uint16_t(position);
    return vbeCall(&r, errVesaUnknown);
}

ErrorCode vesaSetDisplayStart(std::uint16_t line, std::uint16_t pixel) {
    RealModeRegisters r;
    r.ax = 0x4F07;
    r.bx = 0x0080;   // during the vertical retrace
    r.cx = pixel;
    r.dx = line;
    return vbeCall(&r, errVesaUnknown);
}

ErrorCode vesaMapLinear(const std::uint8_t* modeInfo256) {
    if (!(modeInfo256[modeAttributes] & 0x80)) return errVesaNoLinearBuffer;
    const int pitch = signed16(modeInfo256, bytesPerScanLine);
    const int height = signed16(modeInfo256, yResolution);
    if (pitch <= 0 || height <= 0) return errVesaNoLinearBuffer;
    // numberOfImagePages counts the pages beyond the first, hence the + 1: 640 bytes by 480 lines
    // with 3 more pages is 1228800 bytes. The 64-bit product cannot wrap, so the limit check below
    // sees the true size.
    const std::uint64_t size = std::uint64_t(pitch) * std::uint64_t(height) *
                               (std::uint64_t{modeInfo256[numberOfImagePages]} + 1);
    if (size > 0xFFFFFFFFu) return errVesaNoLinearBuffer;
    std::uint8_t* mapped = nullptr;
    if (!mapPhysicalRegion(littleEndian32(modeInfo256 + physBasePtr), std::uint32_t(size), &mapped)) {
        return errVesaNoLinearBuffer;
    }
    linearBase = mapped;
    return 0;
}

void showFrameVesa() {
    if (!linearBase) {
        std::int32_t remaining = screenSize;
        std::uint16_t bank = 0;
        const std::uint8_t* source = backBuffer;
        // Runs while a full 64 KB is left. A 640 x 480 screen of 307200 bytes takes four full
        // banks and leaves 45056 bytes for bank 4; a multiple of 65536 leaves nothing over.
        while (remaining > 65535) {
            vesaSetBank(bank);
            std::memcpy(screenBase, source, 65536);
            remaining -= 65536;
            source += 65536;
            ++bank;
        }
        if (remaining != 0) {
            vesaSetBank(bank);
            std::memcpy(screenBase, source, std::size_t(remaining));
        }
    } else if (pageCount >= 2) {
        // The page just drawn becomes the visible one; the BIOS switches at the next retrace.
        flipPage = std::uint8_t(1 - flipPage);
        // Keeps screenBase on the visible page and backBuffer on the hidden one. backBuffer then
        // holds the page shown before, not a copy of the new frame, so drawing that builds on it
        // starts from an older picture.
        std::swap(screenBase, backBuffer);
        // Page 1 starts screenSize bytes in, which is exactly screenHeight lines of bytesPerLine,
        // so the line number alone selects the page.
        vesaSetDisplayStart(flipPage ? std::uint16_t(screenHeight) : 0, 0);
    } else {
        std::memcpy(screenBase, backBuffer, std::size_t(screenSize));
    }
    host::frameShown();
}

ErrorCode vesaVideoInit(std::int32_t mode, std::uint8_t verbose) {
    if (verbose) printLibraryBanner();
    if (!videoMemory()) return errNoMemory;

    ErrorCode code = vesaGetInfo(vesaControllerInfo);
    if (code) return code;
    code = vesaGetModeInfo(std::uint16_t(mode & 0xFFFF), vesaModeInfo);
    if (code) return code;
    if (!libraryServes(vesaModeInfo)) return errVesaModeNotSupported;
    screenWidth = signed16(vesaModeInfo, xResolution);
    screenHeight = signed16(vesaModeInfo, yResolution);
    bytesPerLine = signed16(vesaModeInfo, bytesPerScanLine);
    windowGranularity = signed16(vesaModeInfo, winGranularity);
    pageCount = 0;
    flipPage = 0;   // the first flip shows page 1, the first page drawn into
    linearBase = nullptr;   // stays so when the mapping fails: the mode then runs banked
    if (vesaMapLinear(vesaModeInfo) == 0) {
        pageCount = vesaModeInfo[numberOfImagePages] + 1;
    } else if (!bankableGranularity(windowGranularity)) {
        return errVesaModeNotSupported;   // banked, but a 64 KB bank is no whole number of steps
    }
    showFrame = showFrameVesa;

    // Needed before the next steps: allocateBackBuffer takes its size from here, and the hidden
    // page starts this far into linearBase.
    screenSize = bytesPerLine * screenHeight;

    const bool flipping = linearBase && pageCount >= 2;
    if (!flipping && !allocateBackBuffer()) return errNoMemory;

    screenBase = linearBase ? linearBase : vgaWindow();
    if (flipping) backBuffer = linearBase + screenSize;

    // Mode 0x101 becomes 0x4101 when mapped, and publishScreenGeometry stores that in currentMode,
    // bit included.
    const std::int32_t modeInForce = linearBase ? (mode | vesaLinearFlag) : mode;
    code = vesaSetMode(std::uint16_t(modeInForce));
    if (code) {
        releaseBackBuffer();
        return code;
    }
    if (!host::displayOpen(screenWidth, screenHeight)) {
        // The graphics mode is already set here, so unlike the failure above this one has to
        // return to text.
        textModeBios();
        releaseBackBuffer();
        return errNoDisplay;
    }
    // The mode switch put the window at bank 0; a bank kept from an earlier mode would be stale.
    currentBank = 0;

    publishScreenGeometry(modeInForce);
    return 0;
}

void vesaVideoClose() {
    releaseBackBuffer();
    textModeBios();
    host::displayClose();
    // visibleScreen and videoClose branch on currentMode; modeText makes the first return an empty
    // view and keeps a later videoClose out of this function.
    currentMode = modeText;
}

ScanoutView vesaVisibleScreen() {
    const VbeScanout scanout = vbeScanout();
    return {scanout.pixels, scanout.width, scanout.height, scanout.pitch};
}

void vesaOemString(const std::uint8_t* info512, char* text, std::size_t capacity) {
    if (capacity == 0) return;
    text[0] = '\0';
    const int start = offsetInBlock(info512, 6);
    if (start < 0) return;
    const auto* end = static_cast<const std::uint8_t*>(std::memchr(info512 + start, 0, std::size_t(512 - start)));
    if (!end) return;
    const std::size_t length = std::min(std::size_t(end - (info512 + start)), capacity - 1);
    std::memcpy(text, info512 + start, length);
    text[length] = '\0';
}

int vesaModeList(const std::uint8_t* info512, std::uint16_t* modes, int capacity) {
    const int start = offsetInBlock(info512, 14);
    if (start < 0) return 0;
    int count = 0;
    // An entry takes two bytes, so the last one that can be read starts at 510.
    for (int at = start; at + 1 < 512; at += 2) {
        const std::uint16_t mode = littleEndian16(info512 + at);
        if (mode == 0xFFFF) return count;
        if (count < capacity) modes[count++] = mode;
    }
    return 0;   // no end mark inside the block
}

}  // namespace tolvin
