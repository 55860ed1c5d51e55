// The window icon's sizes as the pixels Qt shows, made from the icon's PNG
// files when the program is built.
#pragma once

#include <cstdint>

namespace platform {

struct IconPixels {
    int size;                // size by size pixels
    const uint32_t* pixels;  // premultiplied 0xAARRGGBB, row by row
};

// Smallest first.
extern const IconPixels WindowIconSizes[];
extern const int WindowIconSizeCount;

}  // namespace platform
