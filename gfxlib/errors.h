// The library's error codes and their messages, shared with the 3D object loader.
#pragma once

#include "gfxlib/types.h"

// Codes 1..135 other than 22 are platform error numbers; the library's own start at 136.
enum : ErrorCode {
    errFileNotFound = 22,
    errVesaUnknown = 136,
    errVesaNoLinearBuffer = 137,
    errVesaModeNotSupported = 138,
    errVesaFunctionNotSupported = 139,
    errVesaNotDetected = 140,
    errNotKft = 141,
    errBadLbm = 142,
    errNotLbm = 143,
    errBadPcxVersion = 144,
    errNotPcx = 145,
    errNot256Colors = 146,
    errBmpCompressed = 147,
    errNotBmp = 148,
    errNoDisplay = 149,            // no window could be opened for the graphics mode
    errPictureWrongSize = 150,     // a picture does not have the size its users index it with
    errParticlePictureTooLarge = 151,
    errBadPictureSize = 152,       // zero, negative or absurd width or height in a picture file
    errTimerUnavailable = 153,     // the host's timer is taken or cannot start (startTickTimer)
    errNoPolygonNormals = 202,
    errNoVertexNormals = 203,
    errBadVertexIndex = 204,       // a polygon names a vertex the object does not have
    errObjectTruncated = 205,      // an object chunk ends before its last section
    errTooManyPolygons = 250,
    errTooManyObjects = 251,
    errNoPolygons = 252,
    errNoVertices = 253,
    errNotKob = 254,
    errNoMemory = 255,
};

// The message of a code, or nullptr for a code without one (a platform error number).
const char* errorMessage(ErrorCode code);

// Prints the prefix unchanged, then the code's message ("I/O error nr %d.\n" when it has none).
void printError(const char* prefix, ErrorCode code);

// Turns the errno of a failed open or read into a code: a missing file gives 22, everything
// else its low 8 bits, kept below 136 and away from 22.
ErrorCode errorFromErrno(int error);
