// stats.dat: any file read, then every kind created from it as a player's creature, leaves the
// creatures with values the game can use.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

#include "core/game_state.h"
#include "creatures/catalogue.h"
#include "creatures/stats_file.h"
#include "fuzz/fuzz_support.h"
#include "platform/headless.h"
#include "platform/system.h"

using namespace vonde;

namespace {
std::string folder;
}

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  folder = fuzz::data_folder("stats");
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  use_headless();
  reset_game_state();
  const std::string path = folder + "/stats.dat";
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return 0;
  std::fwrite(data, 1, size, f);
  std::fclose(f);

  fuzz::require(read_user_statistics(), "the file is read");
  UD_MONSTERS = 1;
  for (int kind = 1; kind <= KINDS; ++kind) {
    const monster m = create(0, 1, uint8_t(kind), STATUS_REAL, 2, 2);
    fuzz::require((m.id & 127) == kind, "the kind stays itself");
    fuzz::require(m.status == STATUS_REAL || m.status == STATUS_UNDEAD, "living or undead");
    fuzz::require((m.id >= 128) == (m.status == STATUS_UNDEAD), "the undead mark follows the status");
    // A count of 255 wraps to a book of none, as a byte does: such a kind casts nothing.
    fuzz::require(m.spellnum <= BOOK_ENTRIES, "the book fits");
    for (int e = 1; e < m.spellnum; ++e)
      fuzz::require(m.spells[e] >= 1 && m.spells[e] <= 30, "every spell is one of the book");
    fuzz::require(alignment[0] >= -299 && alignment[0] <= 299, "the alignment stays in its range");
    auto ends_inside = [](const char* s, size_t n) { return strnlen(s, n) < n; };
    fuzz::require(ends_inside(m.name, sizeof m.name) && ends_inside(m.atmes, sizeof m.atmes) &&
                      ends_inside(m.defmes, sizeof m.defmes) && ends_inside(m.diemes, sizeof m.diemes) &&
                      ends_inside(m.shotmes, sizeof m.shotmes),
                  "the texts end inside their fields");
    (void)m.power();
  }
  return 0;
}
