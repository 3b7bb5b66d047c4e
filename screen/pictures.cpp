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
  if (s.size() > 1 && s.back() == '/') s.pop_back();
  return s;
}

[[noreturn]] void picture_failure(const std::string& line) {
  closegraph();
  console_error("%s\n", line.c_str());
  program_exit(1);
}

struct Load {
  const char* name;
  Block* entry;
};

// The board pictures in their reading order.
std::vector<Load> loading_table() {
  return {
      {"hat3.dat", &tile[1]},     {"hat.dat", &tile[0]},      {"hat2.dat", &tile[23]},
      {"bat.dat", &tile[2]},      {"behold.dat", &tile[3]},   {"warrior.dat", &tile[4]},
      {"skelly.dat", &tile[5]},   {"hydra.dat", &tile[6]},    {"goblin.dat", &tile[7]},
      {"rdrag.dat", &tile[8]},    {"spec.dat", &tile[9]},     {"lich.dat", &tile[10]},
      {"gdrag.dat", &tile[11]},   {"nema.dat", &tile[12]},    {"lion.dat", &tile[13]},
      {"gnome.dat", &tile[14]},   {"wolf.dat", &tile[15]},    {"gryphon.dat", &tile[16]},
      {"mantic.dat", &tile[17]},  {"centaur.dat", &tile[18]}, {"eagle.dat", &tile[19]},
      {"giant.dat", &tile[20]},   {"sala.dat", &tile[21]},    {"mutant.dat", &tile[22]},
      {"arch.dat", &tile[24]},    {"ghost.dat", &tile[25]},   {"tree.dat", &terrt[0]},
      {"wall.dat", &terrt[1]},    {"stump.dat", &terrt[2]},   {"crater.dat", &terrt[3]},
      {"mirk.dat", &terrt[4]},    {"grass.dat", &terrt[5]},   {"flame.dat", &terrt[6]},
      {"flame2.dat", &terrt[7]},  {"shroom1.dat", &shroom[0]}, {"shroom2.dat", &shroom[1]},
      {"shroom3.dat", &shroom[2]}, {"shroom4.dat", &shroom[3]}, {"shroom5.dat", &shroom[4]},
      {"shroom6.dat", &shroom[5]}, {"shroom7.dat", &shroom[6]}, {"shroom8.dat", &shroom[7]},
      {"ball.dat", &ball[0]},     {"arm1.dat", &ball[1]},     {"arm2.dat", &ball[2]},
      {"arm3.dat", &ball[3]},     {"arm4.dat", &ball[4]},     {"arm5.dat", &ball[5]},
      {"start.dat", &start},      {"sparks.dat", &sparks},
  };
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
  const int read_errno = std::ferror(f) ? errno : 0;
  std::fclose(f);
  if (read_errno)  // a folder of that name, say
    picture_failure(std::string("vonde: picture file \"") + name + "\" cannot be read in " +
                    shown_folder() + ": " + std::strerror(read_errno));
  if (got < size)
    picture_failure(std::string("vonde: picture file \"") + name + "\" is too short (" +
                    std::to_string(got) + " of " + std::to_string(size) + " bytes) in " +
                    shown_folder());
  std::memcpy(into, buffer.data(), size);
}

void readingfx() {
  read_user_statistics();
  for (Block* entry : store_entries()) {
    if (*entry) continue;
    *entry = allocate_block(PICTURE_BYTES);
  }
  for (const Load& l : loading_table()) load_picture(l.name, *l.entry);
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
  std::unique_ptr<uint8_t[]> p(new (std::nothrow) uint8_t[bytes]);
  if (!p) memerror();
  return p;
}

}  // namespace vonde
