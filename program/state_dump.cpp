/*
 * Turns the global game state into one line of JSON and registers that function with the platform
 * as its dumper. state_json reads the globals at the moment it is called and changes none of them.
 * The turn loop also hashes this text at the start of each round to check a replay against its
 * recording, so adding, renaming or dropping a key changes those hashes.
 */
#include "program/state_dump.h"

#include <cstring>
#include <nlohmann/json.hpp>

#include "core/game_state.h"
#include "platform/system.h"

namespace vonde {

namespace {

using nlohmann::json;

// A field filled to its last byte may have no closing zero, so the length is bounded by the array.
template <size_t n>
std::string text(const char (&field)[n]) {
  return std::string(field, strnlen(field, n));
}

// Each number as its own width holds it: a signed byte gives -1, not 255.
template <typename T, size_t n>
json list(const T (&values)[n]) {
  // Made an array explicitly, since a default json value is null.
  json a = json::array();
  for (const T& v : values) a.push_back(v);
  return a;
}

// Spells are written as the whole array, unused entries included, so stale values there show up in
// the dump and its hash.
json creature(const monster& c) {
  return json{
      {"graphic", c.graphic},   {"whatside", c.whatside}, {"id", c.id},
      {"status", c.status},     {"mshots", c.mshots},     {"fire", c.fire},
      {"mmoves", c.mmoves},     {"attack", c.attack},     {"defend", c.defend},
      {"spellnum", c.spellnum}, {"spells", list(c.spells)}, {"x", c.x},
      {"y", c.y},               {"fly", c.fly},           {"range", c.range},
      {"immunities", c.immunities}, {"alignment", c.alignment}, {"name", text(c.name)},
      {"atmes", text(c.atmes)}, {"defmes", text(c.defmes)}, {"diemes", text(c.diemes)},
      {"shotmes", text(c.shotmes)},
  };
}

}  // namespace

std::string state_json() {
  json j;
  j["players"] = players;
  j["width"] = width;
  j["height"] = height;
  j["maxmon"] = maxmon;
  j["noisy"] = noisy;
  j["balls"] = balls;
  j["SLIDE"] = SLIDE;
  j["UD_MONSTERS"] = UD_MONSTERS;
  j["cheetR"] = cheetR;
  j["isalive"] = list(isalive);
  j["pcol"] = list(pcol);
  json names = json::array();
  for (const auto& name : pname) names.push_back(text(name));
  j["pname"] = names;
  j["pstartx"] = list(pstartx);
  j["pstarty"] = list(pstarty);
  j["pgraph"] = list(pgraph);
  j["moncounter"] = list(moncounter);
  j["kills"] = list(kills);
  j["alignment"] = list(alignment);
  j["curpla"] = curpla;
  j["curmon"] = curmon;
  j["moves"] = moves;
  j["curx"] = curx;
  j["cury"] = cury;
  j["cursor"] = cursor;
  j["thisturn"] = thisturn;
  j["shots"] = shots;
  j["spelt"] = spelt;
  // For the two-dimensional tables: one inner array for each first index.
  auto rows = [](const auto& table) {
    json a = json::array();
    for (const auto& row : table) a.push_back(list(row));
    return a;
  };
  j["strength_history"] = rows(strength_history);
  j["tree_history"] = rows(tree_history);
  j["attack_history"] = rows(attack_history);
  j["luck_history"] = list(luck_history);

  // The board as far as it is used; its size stays within the table whatever width says.
  json board = json::array();
  // The outer array runs over x, so a square is found as sq[x][y], as in the game's own table.
  for (int x = 0; x < width && x < MAX_BOARD; ++x) {
    json column = json::array();
    for (int y = 0; y < height && y < MAX_BOARD; ++y) {
      const square& q = sq[x][y];
      column.push_back(
          {{"land", q.land}, {"whatside", q.whatside}, {"whatmonster", q.whatmonster},
           {"whose", q.whose}});
    }
    board.push_back(column);
  }
  j["sq"] = board;

  json creatures = json::array();
  // Every slot is written, also those of destroyed creatures, which keeps the positions equal to
  // the player and creature numbers.
  for (const auto& row : mon) {
    json r = json::array();
    for (const monster& c : row) r.push_back(creature(c));
    creatures.push_back(r);
  }
  j["mon"] = creatures;
  // Compact, without line breaks. Bytes in names or messages that are not valid UTF-8 are
  // replaced; the library's default would throw on them.
  return j.dump(-1, ' ', false, json::error_handler_t::replace);
}

void register_state_dump() { set_state_dumper(state_json); }

}  // namespace vonde
