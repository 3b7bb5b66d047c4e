// The game's own 32 x 32 pictures and a full board view of them, for the benchmarks.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "core/game_state.h"
#include "platform/graphics.h"
#include "platform/headless.h"
#include "platform/system.h"
#include "screen/pictures.h"

namespace vonde {

using BenchPicture = std::array<uint8_t, 1024>;

// Every 1024-byte picture file of the build's data folder, by name.
inline const std::vector<BenchPicture>& bench_pictures() {
  static const std::vector<BenchPicture> pictures = [] {
    std::vector<std::string> names;
    std::error_code ec;
    for (const auto& e : std::filesystem::directory_iterator(VONDE_BENCH_DATA_DIR, ec))
      if (e.path().extension() == ".dat" && e.file_size(ec) == 1024) names.push_back(e.path());
    std::sort(names.begin(), names.end());
    std::vector<BenchPicture> p;
    for (const std::string& n : names) {
      BenchPicture pic;
      std::FILE* f = std::fopen(n.c_str(), "rb");
      if (!f) continue;
      if (std::fread(pic.data(), 1, pic.size(), f) == pic.size()) p.push_back(pic);
      std::fclose(f);
    }
    return p;
  }();
  return pictures;
}

// One picture at (px, py) as the board draws it: 255 is not drawn, 254 takes the owner's
// colour; mirrored pictures are drawn one column to the right.
inline void draw_bench_picture(const BenchPicture& pic, int px, int py, int owner, bool mirrored) {
  for (int i = 0; i < 1024; ++i) {
    int c = pic[i];
    if (c == 255) continue;
    if (c == 254) c = owner;
    const int col = i & 31;
    putpixel(mirrored ? px + 32 - col : px + col, py + (i >> 5), c);
  }
}

// 15 x 15 squares, the pictures taken in turn, every other one mirrored.
inline void draw_board_view(const std::vector<BenchPicture>& pictures) {
  for (int sy = 0; sy < 15; ++sy)
    for (int sx = 0; sx < 15; ++sx)
      draw_bench_picture(pictures[(sy * 15 + sx) % pictures.size()], sx * 32, sy * 32,
                         9 + (sx + sy) % 4, ((sx + sy) & 1) != 0);
}

// A full view of the game's own board with the real pictures, ready for drawmap: terrain under
// every square, creatures of four players on most.
inline void set_up_full_board() {
  use_headless();
  reset_graphics();
  reset_game_state();
  set_data_dir(VONDE_BENCH_DATA_DIR);
  readingfx();
  width = height = 15;
  players = 4;
  for (int x = 0; x < 15; ++x)
    for (int y = 0; y < 15; ++y) {
      square& q = sq[x][y];
      q.land = uint8_t(1 + (x + 2 * y) % 8);
      q.whose = uint8_t((x + y) % 4);
      q.whatside = NOBODY;
      int slot = 1 + (x * 15 + y) % 28, p = (x + y) % 4;
      if ((x + y) % 5 != 0) {
        q.whatside = uint8_t(p);
        q.whatmonster = uint8_t(slot);
        mon[p][slot].graphic = uint8_t((x * 7 + y) % 26);
        mon[p][slot].status = STATUS_REAL;
      }
    }
}

}  // namespace vonde
