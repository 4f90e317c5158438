// SPDX-License-Identifier: MIT
#include "gfxlib/errors.h"

#include <cerrno>

#include "gfxlib/console.h"

namespace tolvin {

// Translates between the forms an error takes: the library's numeric codes, the text shown to the
// user and the errno of a failed system call. printError looks its text up through errorMessage
// and falls back to the bare number when that gives nullptr, which is how the platform errors
// passed on by errorFromErrno get printed. Nothing here keeps state, and the messages are string
// literals, so no caller frees them.
const char* errorMessage(ErrorCode code) {
    switch (code) {
    case errFileNotFound: return "File not exist.\n";
    case errVesaUnknown: return "Unknown VESA error.\n";
    case errVesaNoLinearBuffer: return "Linear Frame Buffer not supported.\n";
    case errVesaModeNotSupported: return "VESA mode not supported.\n";
    case errVesaFunctionNotSupported: return "VESA function not supported.\n";
    case errVesaNotDetected: return "No VESA extension detected, get UniVBE from Scitech Software.\n";
    case errNotKft: return "Not KFT file.\n";
    case errBadLbm: return "Bad version LBM file.\n";
    case errNotLbm: return "Not LBM file.\n";
    case errBadPcxVersion: return "Bad version PCX file.\n";
    case errNotPcx: return "Not PCX file.\n";
    case errNot256Colors: return "Not 256 colors picture.\n";
    case errBmpCompressed: return "BMP file is compressed.\n";
    case errNotBmp: return "Not BMP file.\n";
    case errNoDisplay: return "No display available for the graphics mode.\n";
    case errPictureWrongSize: return "Picture has the wrong size for its use.\n";
    case errParticlePictureTooLarge:
        return "Particle picture too large (at most 218 x 50 and 4756 pixels).\n";
    case errBadPictureSize: return "Picture width or height is invalid.\n";
    case errTimerUnavailable: return "Timer not available.\n";
    case errNoPolygonNormals: return "File doesn't contain polygons' normals.\n";
    case errNoVertexNormals: return "File doesn't contain vertices' normals.\n";
    case errBadVertexIndex: return "Polygon refers to a vertex the object doesn't have.\n";
    case errObjectTruncated: return "Object file ends before its last section.\n";
    case errEngineNotStarted: return "3D engine not started (engineInit).\n";
    case errTooManyPolygons: return "To many polygons in scene.\n";
    case errTooManyObjects: return "Too many objects in scene.\n";
    case errNoPolygons: return "File doesn't contain polygon information.\n";
    case errNoVertices: return "File doesn't contain vertices information.\n";
    case errNotKob: return "Not KOB file.\n";
    case errNoMemory: return "No enough memory.\n";
    default: return nullptr;
    }
}

void printError(const char* prefix, ErrorCode code) {
    consolePrint(prefix);
    // nullptr marks a code without text, and its number is shown instead; 0 would take that path
    // too.
    if (const char* message = errorMessage(code)) {
        consolePrint(message);
    } else {
        consolePrintf("I/O error nr %d.\n", code);
    }
}

ErrorCode errorFromErrno(int error) {
    if (error == ENOENT) return errFileNotFound;
    // Keep platform numbers clear of the library's codes, of "missing file" and of success.
    constexpr int lastPlatformCode = errVesaUnknown - 1;
    int code = error & 0xFF;
    // One remainder is enough: the value is at most 255, so it lands in 0..119; 140 becomes 4.
    if (code >= errVesaUnknown) code = code % errVesaUnknown;
    // 22 already means a missing file and 0 means success, so both move to 135: errors 158 (158 %
    // 136 = 22) and 256 (low byte 0) end there.
    if (code == errFileNotFound || code == 0) code = lastPlatformCode;
    return static_cast<ErrorCode>(code);
}

}  // namespace tolvin
