/*
 * Copies the optional statistics file byte by byte into mondata, where create finds it once
 * mondata_read is set.
 */
#include "creatures/stats_file.h"

#include <cstdint>
#include <cstdio>

#include "core/game_state.h"
#include "creatures/catalogue.h"
#include "platform/system.h"

namespace vonde {

bool read_user_statistics() {
  std::FILE* f = open_data_file("stats.dat");
  if (!f) return false;
  bool more = true;
  for (int kind = 1; kind <= KINDS && more; ++kind) {
    monster& u = mondata[kind];
    // Byte 1 lands in `attack` and byte 7 overwrites it: the record carries the field twice.
    uint8_t* const fields[STATS_RECORD_BYTES] = {
        &u.graphic, &u.attack, &u.id,       &u.status, &u.mshots, &u.fire,      &u.mmoves,
        &u.attack,  &u.defend, &u.spellnum, &u.fly,    &u.range,  &u.immunities};
    // The pointers stand in file order, so their order is the record's layout.
    for (uint8_t* field : fields) {
      int c = std::fgetc(f);
      if (c == EOF) {
        // The break leaves only this record; clearing more also stops the loop over kinds.
        more = false;
        break;
      }
      *field = uint8_t(c);
    }
  }
  std::fclose(f);
  mondata_read = 1;
  return true;
}

}  // namespace vonde
