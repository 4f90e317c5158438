// SPDX-License-Identifier: MIT
/// @file
/// The library's error codes and their messages, shared with the 3D engine and the effects.
/// Operations that can fail return one of these (0 is success) and print nothing; the caller
/// prints with printError and decides what to do.
#pragma once

#include "gfxlib/types.h"
#include "gfxlib/global_names.h"

namespace tolvin {

/// The codes. 1..135 other than 22 are platform error numbers (errno of a failed open or
/// read, see errorFromErrno); the library's own start at 136.
enum : ErrorCode {
    errFileNotFound = 22,          ///< the file does not exist
    errVesaUnknown = 136,          ///< the BIOS refused a bank or display-start call
    errVesaNoLinearBuffer = 137,   ///< the mode has no linear frame buffer, or it cannot be mapped
    errVesaModeNotSupported = 138, ///< the card lacks the mode, or the library cannot serve it
    errVesaFunctionNotSupported = 139,   ///< the card lacks a VBE function the call needs
    errVesaNotDetected = 140,      ///< the video BIOS has no VESA extension
    errNotKft = 141,               ///< not a KFT font file
    errBadLbm = 142,               ///< an LBM file of a kind the reader does not take
    errNotLbm = 143,               ///< not an IFF PBM file
    errBadPcxVersion = 144,        ///< a PCX file of another version than 5
    errNotPcx = 145,               ///< not a PCX file
    errNot256Colors = 146,         ///< a picture of other than 256 colours (8 bits a pixel)
    errBmpCompressed = 147,        ///< a compressed BMP
    errNotBmp = 148,               ///< not a BMP file
    errNoDisplay = 149,            ///< no window could be opened for the graphics mode
    errPictureWrongSize = 150,     ///< a picture does not have the size its users index it with
    errParticlePictureTooLarge = 151,   ///< too many pixels for the particles (particlesInit)
    errBadPictureSize = 152,       ///< zero, negative or absurd width or height in a picture file
    errTimerUnavailable = 153,     ///< the host's timer is taken or cannot start (startTickTimer)
    errNoPolygonNormals = 202,     ///< a KOB object without its polygon normals
    errNoVertexNormals = 203,      ///< a KOB object without its vertex normals
    errBadVertexIndex = 204,       ///< a polygon names a vertex the object does not have
    errObjectTruncated = 205,      ///< an object chunk ends before its last section
    errEngineNotStarted = 206,     ///< an object loaded before engineInit (or after engineRelease)
    errTooManyPolygons = 250,      ///< more polygons than the engine was started for
    errTooManyObjects = 251,       ///< the object table is full, or the slot lies outside it
    errNoPolygons = 252,           ///< a KOB object without polygons
    errNoVertices = 253,           ///< a KOB object without vertices
    errNotKob = 254,               ///< not a KOB object at that offset
    errNoMemory = 255,             ///< not enough memory
};

/// The message of a code, or nullptr for a code without one (a platform error number).
const char* errorMessage(ErrorCode code);

/// Prints the prefix unchanged, then the code's message ("I/O error nr %d.\n" when it has none).
void printError(const char* prefix, ErrorCode code);

/// Turns the errno of a failed open or read into a code: a missing file gives 22, everything
/// else its low 8 bits, kept below 136 and away from 22.
ErrorCode errorFromErrno(int error);

}  // namespace tolvin
