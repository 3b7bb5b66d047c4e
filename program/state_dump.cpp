#include "program/state_dump.h"

#include <charconv>
#include <cstring>
#include <nlohmann/json.hpp>

#include "core/game_state.h"
#include "platform/system.h"

namespace vonde {

namespace {

// The state is written straight into one string, exactly as nlohmann's compact dump of the
// same object would write it (keys in byte order, no spaces): a recording hashes it at every
// round, and building the tree of objects first took half of a scripted game's time.
class Writer {
 public:
  std::string out;

  void key(const char* k) {
    comma();
    out += '"';
    out += k;
    out += "\":";
    first_ = true;  // the value comes next, with no comma before it
  }
  void open(char c) {
    comma();
    out += c;
    first_ = true;
  }
  void close(char c) {
    out += c;
    first_ = false;
  }

  // Each number as its own width holds it: a signed byte gives -1, not 255.
  void number(long v) {
    comma();
    char buf[24];
    out.append(buf, std::to_chars(buf, buf + sizeof buf, v).ptr);
  }

  template <size_t n>
  void text(const char (&field)[n]) {
    comma();
    const size_t len = strnlen(field, n);
    bool plain = true;
    for (size_t i = 0; i < len && plain; ++i) {
      const unsigned char c = static_cast<unsigned char>(field[i]);
      plain = c >= 0x20 && c < 0x7F && c != '"' && c != '\\';
    }
    if (plain) {
      out += '"';
      out.append(field, len);
      out += '"';
    } else {  // escapes and bytes that are not UTF-8: as the library writes them
      out += nlohmann::json(std::string(field, len)).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    }
  }

  template <typename T, size_t n>
  void list(const T (&values)[n]) {
    open('[');
    for (const T& v : values) number(v);
    close(']');
  }
  template <typename T, size_t n, size_t m>
  void rows(const T (&table)[n][m]) {
    open('[');
    for (const auto& row : table) list(row);
    close(']');
  }

 private:
  void comma() {
    if (!first_) out += ',';
    first_ = false;
  }
  bool first_ = true;
};

// The fields of each object in byte order of their names.
void creature(Writer& w, const monster& c) {
  w.open('{');
  w.key("alignment"), w.number(c.alignment);
  w.key("atmes"), w.text(c.atmes);
  w.key("attack"), w.number(c.attack);
  w.key("defend"), w.number(c.defend);
  w.key("defmes"), w.text(c.defmes);
  w.key("diemes"), w.text(c.diemes);
  w.key("fire"), w.number(c.fire);
  w.key("fly"), w.number(c.fly);
  w.key("graphic"), w.number(c.graphic);
  w.key("id"), w.number(c.id);
  w.key("immunities"), w.number(c.immunities);
  w.key("mmoves"), w.number(c.mmoves);
  w.key("mshots"), w.number(c.mshots);
  w.key("name"), w.text(c.name);
  w.key("range"), w.number(c.range);
  w.key("shotmes"), w.text(c.shotmes);
  w.key("spellnum"), w.number(c.spellnum);
  w.key("spells"), w.list(c.spells);
  w.key("status"), w.number(c.status);
  w.key("whatside"), w.number(c.whatside);
  w.key("x"), w.number(c.x);
  w.key("y"), w.number(c.y);
  w.close('}');
}

}  // namespace

std::string state_json() {
  Writer w;
  w.out.reserve(64 * 1024);
  w.open('{');
  w.key("SLIDE"), w.number(SLIDE);
  w.key("UD_MONSTERS"), w.number(UD_MONSTERS);
  w.key("alignment"), w.list(alignment);
  w.key("attack_history"), w.rows(attack_history);
  w.key("balls"), w.number(balls);
  w.key("cheetR"), w.number(cheetR);
  w.key("curmon"), w.number(curmon);
  w.key("curpla"), w.number(curpla);
  w.key("cursor"), w.number(cursor);
  w.key("curx"), w.number(curx);
  w.key("cury"), w.number(cury);
  w.key("height"), w.number(height);
  w.key("isalive"), w.list(isalive);
  w.key("kills"), w.list(kills);
  w.key("luck_history"), w.list(luck_history);
  w.key("maxmon"), w.number(maxmon);
  w.key("mon");
  w.open('[');
  for (const auto& row : mon) {
    w.open('[');
    for (const monster& c : row) creature(w, c);
    w.close(']');
  }
  w.close(']');
  w.key("moncounter"), w.list(moncounter);
  w.key("moves"), w.number(moves);
  w.key("noisy"), w.number(noisy);
  w.key("pcol"), w.list(pcol);
  w.key("pgraph"), w.list(pgraph);
  w.key("players"), w.number(players);
  w.key("pname");
  w.open('[');
  for (const auto& name : pname) w.text(name);
  w.close(']');
  w.key("pstartx"), w.list(pstartx);
  w.key("pstarty"), w.list(pstarty);
  w.key("shots"), w.number(shots);
  w.key("spelt"), w.number(spelt);
  // The board as far as it is used; its size stays within the table whatever width says.
  w.key("sq");
  w.open('[');
  for (int x = 0; x < width && x < MAX_BOARD; ++x) {
    w.open('[');
    for (int y = 0; y < height && y < MAX_BOARD; ++y) {
      const square& q = sq[x][y];
      w.open('{');
      w.key("land"), w.number(q.land);
      w.key("whatmonster"), w.number(q.whatmonster);
      w.key("whatside"), w.number(q.whatside);
      w.key("whose"), w.number(q.whose);
      w.close('}');
    }
    w.close(']');
  }
  w.close(']');
  w.key("strength_history"), w.rows(strength_history);
  w.key("thisturn"), w.number(thisturn);
  w.key("tree_history"), w.rows(tree_history);
  w.key("width"), w.number(width);
  w.close('}');
  return std::move(w.out);
}

void register_state_dump() { set_state_dumper(state_json); }

}  // namespace vonde
