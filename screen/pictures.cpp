/*
 * Keeps the board's pictures in global stores, fills them from the data folder and frees them
 * again. readingfx allocates the blocks and then walks PICTURE_FILES, sending each board picture
 * through entry_of to load_picture. Until it has run, the stores read as null, and so does
 * picture_of. A bad file or exhausted memory ends the process here, so callers have no error to
 * handle.
 */
#include "screen/pictures.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <new>
#include <string>
#include <vector>

#include "creatures/stats_file.h"
#include "platform/graphics.h"
#include "platform/shown_text.h"
#include "platform/system.h"

namespace vonde {

Block start;
Block sparks;
Block tile[26];
Block ball[6];
Block terrt[8];
Block shroom[8];

namespace {

// The folder as the player would look for it: absolute when the system can tell.
std::string shown_folder() {
  std::error_code ec;
  std::filesystem::path p = std::filesystem::absolute(data_dir(), ec);
  if (ec) return shown_text(data_dir(), 200);
  p = p.lexically_normal();
  std::string s = shown_text(p.string(), 200);
  // A normalised folder can keep its trailing slash; the size test leaves a bare "/" whole.
  if (s.size() > 1 && s.back() == '/') s.pop_back();
  return s;
}

[[noreturn]] void picture_failure(const std::string& line) {
  closegraph();
  console_error("%s\n", line.c_str());
  program_exit(1);
}

// The store entry a board picture of the list goes into.
Block& entry_of(const PictureFile& f) {
  switch (f.store) {
    case PictureStore::TILE: return tile[f.entry];
    case PictureStore::TERRAIN: return terrt[f.entry];
    case PictureStore::EXPLOSION: return shroom[f.entry];
    case PictureStore::ORB: return ball[f.entry];
    case PictureStore::START: return start;
    // readingfx passes only stores that board_store accepts, so SPARKS is the one that lands here.
    default: return sparks;
  }
}

// Every store entry in allocation order.
std::vector<Block*> store_entries() {
  std::vector<Block*> all = {&start, &sparks};
  for (auto& p : tile) all.push_back(&p);
  for (auto& p : ball) all.push_back(&p);
  for (auto& p : terrt) all.push_back(&p);
  for (auto& p : shroom) all.push_back(&p);
  return all;
}

}  // namespace

const uint8_t* picture_of(const monster& c) {
  return c.graphic < 26 ? tile[c.graphic].get() : nullptr;
}

void load_picture(const char* name, uint8_t* into, size_t size) {
  std::FILE* f = open_data_file(name);
  if (!f && errno == ENOENT)
    picture_failure(std::string("vonde: picture file \"") + name + "\" is missing from " +
                    shown_folder());
  if (!f)
    picture_failure(std::string("vonde: picture file \"") + name + "\" cannot be read in " +
                    shown_folder() + ": " + std::strerror(errno));
  // Read whole before anything is copied, so a short file never leaves a half-filled picture.
  std::vector<uint8_t> buffer(size);
  size_t got = std::fread(buffer.data(), 1, size, f);
  // Saved before fclose, which may overwrite errno.
  const int read_errno = std::ferror(f) ? errno : 0;
  std::fclose(f);
  if (read_errno)  // a folder of that name, say
    picture_failure(std::string("vonde: picture file \"") + name + "\" cannot be read in " +
                    shown_folder() + ": " + std::strerror(read_errno));
  // A file of 1000 bytes is reported as "1000 of 1024"; a longer one passes, and only its first
  // `size` bytes are used.
  if (got < size)
    picture_failure(std::string("vonde: picture file \"") + name + "\" is too short (" +
                    std::to_string(got) + " of " + std::to_string(size) + " bytes) in " +
                    shown_folder());
  std::memcpy(into, buffer.data(), size);
}

void readingfx() {
  read_user_statistics();
  for (Block* entry : store_entries()) {
    // A later call keeps the blocks and only rereads their contents, so pointers already handed
    // out stay valid.
    if (*entry) continue;
    *entry = allocate_block(PICTURE_BYTES);
  }
  for (const PictureFile& f : PICTURE_FILES)
    if (board_store(f.store)) load_picture(f.name, entry_of(f));
}

void release_pictures() {
  for (Block* entry : store_entries()) entry->reset();
}

void memerror() {
  closegraph();
  release_pictures();
  console_print("Not enough memory.\n");
  program_exit(0);
}

std::unique_ptr<uint8_t[]> allocate_block(size_t bytes) {
  // The nothrow form gives null instead of throwing, which lets memerror answer. The bytes are
  // uninitialised until a picture is loaded.
  std::unique_ptr<uint8_t[]> p(new (std::nothrow) uint8_t[bytes]);
  if (!p) memerror();
  return p;
}

}  // namespace vonde
