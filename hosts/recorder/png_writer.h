// Frames as PNG files: the scanned-out picture with the DAC applied.
#pragma once

#include <cstdint>
#include <string>

#include "gfxlib/video.h"

// Writes view as an 8-bit RGB PNG, colours through dac. False with a message on failure.
bool writeFramePng(const char* path, const ScanoutView& view, const std::uint8_t dac[768],
                   std::string* error);
