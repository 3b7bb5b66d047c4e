// The picture files and the stores they are loaded into.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

#include "core/game_state.h"
#include "screen/picture_files.h"

namespace vonde {

// Out of memory: closes graphics, frees the pictures, says so and leaves with status 0.
[[noreturn]] void memerror();

// A block of `bytes` for a picture or a store; when memory runs out, the memerror exit.
std::unique_ptr<uint8_t[]> allocate_block(size_t bytes);

// A picture or a store that frees itself. It reads as the plain pointer that the drawing calls
// take, and as null while it holds nothing.
class Block {
 public:
  Block() = default;
  Block(std::unique_ptr<uint8_t[]> bytes) : bytes_(std::move(bytes)) {}
  operator uint8_t*() const { return bytes_.get(); }
  uint8_t* get() const { return bytes_.get(); }
  void reset() { bytes_.reset(); }

 private:
  std::unique_ptr<uint8_t[]> bytes_;
};

// Stores filled by readingfx; each entry is a separately allocated block of PICTURE_BYTES.
extern Block start;
extern Block sparks;
extern Block tile[26];
extern Block ball[6];
extern Block terrt[8];
extern Block shroom[8];

// The board picture of creature `c`, or null for a picture number outside the table.
const uint8_t* picture_of(const monster& c);

// Reads `name` from the data folder into `into` (exactly `size` bytes). A missing or short file
// closes graphics, prints one line naming the file and the folder, and exits with status 1.
void load_picture(const char* name, uint8_t* into, size_t size = PICTURE_BYTES);

// Reads the players' creature statistics ("stats.dat", when there is one), then loads the
// board pictures into their stores (allocating them on the first call).
void readingfx();

// Frees the stores (the exit with release).
void release_pictures();

}  // namespace vonde
