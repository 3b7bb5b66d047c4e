// The picture files and the stores they are loaded into.
#pragma once

#include <cstddef>
#include <cstdint>

namespace vonde {

constexpr int PICTURE_BYTES = 1024;  // 32 x 32, one palette index per pixel, row by row

// Stores filled by readingfx; each entry is a separately allocated block of PICTURE_BYTES.
extern uint8_t* start;
extern uint8_t* sparks;
extern uint8_t* tile[26];
extern uint8_t* ball[6];
extern uint8_t* terrt[8];
extern uint8_t* shroom[8];

// Reads `name` from the data folder into `into` (exactly `size` bytes). A missing or short file
// closes graphics, prints one line naming the file and the folder, and exits with status 1.
void load_picture(const char* name, uint8_t* into, size_t size = PICTURE_BYTES);

// Reads the players' creature statistics ("stats.dat", when there is one), then loads the
// board pictures into their stores (allocating them on the first call).
void readingfx();

// Frees the stores (the exit with release).
void release_pictures();

}  // namespace vonde
