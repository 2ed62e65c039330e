// Writing a back-buffer image as an 8-bit RGB PNG through libspng. The back
// buffer's alpha is left out: the window shows colour only.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "BackBufferImage.h"

// Encodes the image in memory; false with error set when libspng refuses it.
bool EncodePng(const BackBufferImage& image, std::vector<unsigned char>& png, std::string& error);

// Encodes the image and writes it whole or not at all (temporary file, then
// rename). On a failure error is one line naming the file.
bool WritePngFile(const std::string& path, const BackBufferImage& image, std::string& error);
