/*
 * Turns a constant table and random draws into the live creature records of the game. create
 * writes straight into the slot in mon and the square in sq, then takes the wizard or the
 * catalogue path, lays the players' own statistics over a catalogue creature, settles illusion,
 * and last shifts the player's alignment by power(). That order matters, since power() reads the
 * finished record. The draws come from one seeded generator, so adding, dropping or moving one
 * changes everything drawn later from the same seed. kindvalues reads the same table but draws
 * nothing and touches no game state.
 */
#include "creatures/catalogue.h"

#include <algorithm>
#include <cstring>

#include "core/random.h"

namespace vonde {

namespace {

// The alignment column also holds -1, there as a real value, so make_kind assigns alignment
// directly and never through put.
constexpr int NOT_WRITTEN = -1;

// One row of the catalogue. NOT_WRITTEN (or a null text) leaves the field as the slot had it.
struct Kind {
  const char* name;
  int graphic, mmoves, attack, defend, mshots, fire, range, fly, immunities, alignment;
  bool undead;
  int spellnum;
  const char *atmes, *defmes, *diemes, *shotmes;
};

constexpr int N = NOT_WRITTEN;

// Kinds 1..26; the Unknown Beast's drawn values and the Gold Dragon's second shot are made in
// create, in their order among the draws.
const Kind kinds[KINDS + 1] = {
    {},
    {"Beholder", 3, 1, 3, 4, 1, 2, 6, 1, 2, -1, false, 0,
     "gazes toward", "who shrugs.", "and destroys!", "glares at"},
    {"Loyal Retainer", 4, 2, 2, 4, 0, 0, 6, 0, N, 1, false, 0,
     "slices at", "but misses!", "with great skill.", nullptr},
    {"Skeleton", 5, 1, 2, 2, 0, 0, 6, 0, 2, -1, true, 0,
     "gleefully chops at", "but misses!", "and cackles nastily.", nullptr},
    {"Little bat", 2, 4, 1, 1, 0, 0, 6, 1, N, -1, false, 0,
     "feebly claws", "to no effect.", "and swats it.", nullptr},
    {"Archer", 24, 2, 1, 1, 2, 1, 8, 0, N, 1, false, 0,
     "cuts at", "but misses!", "and hits!", "fires arrows at"},
    {"Goblin", 7, 2, 3, 1, 0, 1, 6, 0, N, -1, false, 0,
     "jabs at", "uselessly.", "viciously!", nullptr},
    {"Red Dragon", 8, 3, 7, 7, 1, 3, 4, 1, N, -1, false, 0,
     "slashes", "but is baffled.", "to ribbons!", "breathes flame at"},
    {"Spectre", 9, 2, 3, 3, 0, 0, 6, 0, N, -1, true, 0,
     "touches", "who is unharmed.", "and laughs darkly.", nullptr},
    {"Lich", 10, 2, 5, 5, 1, 2, 2, 0, N, -1, true, 2,
     "directs hate at", "who doesn't care!", "who dissolves!", "hurls pure evil at"},
    {"Ghost", 25, 3, 3, 1, 0, 1, 6, 1, N, -1, true, 0,
     "says 'boo' to", "who giggles.", "who dies of fear.", nullptr},
    {"Gold Dragon", 11, 3, 7, 9, 1, 3, 5, 1, N, 1, false, 3,
     "mightily crushes", "but, oddly, fails!", "to a singed pulp", "shoots flames at"},
    {"A nema", 12, 1, 0, 1, 0, 2, 5, 0, N, 1, false, 2,
     "pats", "who smiles.", "with her ickle claws.", nullptr},
    {"Lion", 13, 4, 4, 4, 0, 2, 5, 0, N, 1, false, 0,
     "claws", "futilely.", "to red ribbons.", nullptr},
    {"Brownie", 14, 2, 1, 1, 0, 2, 5, 0, N, 1, false, 0,
     "swipes at", "pointlessly.", "and hits.", nullptr},
    {"Leprechaun", 14, 2, 1, 1, 0, 2, 5, 0, N, 1, false, 3,
     "shillelaghs", "but misses.", "on the head.", nullptr},
    {"Big dog", 15, 3, 2, 2, 0, 2, 5, 0, N, 1, false, 0,
     "snaps at", "to no effect.", "and kills!", nullptr},
    {"Grey Wolf", 15, 4, 3, 3, 0, 2, 5, 0, N, -1, false, 0,
     "leaps at", "but is foiled.", "and takes a bite!", nullptr},
    {"Gryphon", 16, 4, 7, 5, 0, 2, 5, 1, N, 1, false, 0,
     "tears into", "who survives.", "who abandons hope.", nullptr},
    {"Manticore", 17, 3, 3, 2, 1, 1, 5, 0, N, -1, false, 0,
     "bites at", "who escapes.", "who dies.", "throws spikes at"},
    {"Centaur", 18, 4, 3, 3, 1, 1, 6, 0, N, 1, false, 0,
     "tramples over", "who gets back up.", "who is crushed.", "fires arrows at"},
    {"Bald Eagle", 19, 5, 5, 2, 0, 0, 5, 1, N, 1, false, 0,
     "swoops on", "inexpertly.", "with deadly force.", nullptr},
    {"Mighty Giant", 20, 2, 6, 4, 0, 2, 5, 0, N, 1, false, 0,
     "stomps on", "who laughs.", "who goes flat!", nullptr},
    {"Salamander", 21, 2, 3, 3, 0, 1, 4, 0, 3, 1, false, 4,
     "ignites", "who escapes", "who burns to death.", nullptr},
    {"Unknown Beast", 22, N, N, N, N, 2, 5, N, N, 0, false, 0,
     "grobbles to", "feeningly.", "with fripping!", nullptr},
    {"Zombie", 4, 1, 1, 1, 0, 2, 5, 0, 2, -1, true, 0,
     "claws", "who resists.", "to death.", nullptr},
    {"Hydra", 6, 1, 3, 8, 0, 2, 5, 0, N, -1, false, 0,
     "surrounds", "but can't win.", "with poison.", nullptr},
};

template <size_t n>
void put_text(char (&field)[n], const char* text) {
  // A null text keeps the slot's earlier one: a Lion, which has no shot text, leaves shotmes as it
  // was.
  if (!text) return;
  std::strncpy(field, text, n - 1);
  field[n - 1] = 0;
}

void put(uint8_t& field, int value) {
  if (value != NOT_WRITTEN) field = uint8_t(value);
}

// The weighted draw of a wizard's book: spell r is kept when 1 + random(8) exceeds its rarity.
void draw_wizard_book(monster& m) {
  m.spells[0] = 99;  // True Sight, kept for the whole game
  int given = 1;
  while (given < m.spellnum) {
    int r = random(SPELL_KINDS);
    int t = 1 + random(8);
    // t is 1..8, so a spell of rarity 3 passes on 4..8, five times in eight, and one of rarity 8
    // or more never does. A refused spell has still used two draws, and the same spell can be
    // taken twice.
    if (t > spellprob[r]) m.spells[given++] = uint8_t(r);
  }
  // Three summoning spells over random entries; the entry is drawn before the spell.
  for (int n = 0; n < 3; ++n) {
    // With 25 spells this gives 1..24, so True Sight in entry 0 is never overwritten. One entry
    // can come up twice, which leaves fewer than three summoning spells from this step.
    int entry = 1 + random(m.spellnum - 1);
    m.spells[entry] = uint8_t(31 + random(26));
  }
}

void make_wizard(monster& m, int8_t play) {
  m.graphic = uint8_t(pgraph[play]);
  m.mmoves = 2;
  m.attack = uint8_t(1 + random(2));
  m.defend = uint8_t(1 + random(2));
  m.mshots = 0;
  m.fire = 0;
  m.range = 6;
  // Only the sign of the player's alignment is taken, so the wizard's own power pushes it further
  // the way it already leans, and a neutral player stays at 0.
  m.alignment = int8_t(alignment[play] < 0 ? -1 : alignment[play] > 0 ? 1 : 0);
  m.status = STATUS_REAL;
  // Must be set before draw_wizard_book, which takes from it how many entries to fill.
  m.spellnum = 25;
  put_text(m.name, "Wizard");
  put_text(m.atmes, "stabs");
  put_text(m.defmes, "but ineffectively.");
  put_text(m.diemes, "to death!");
  put_text(m.shotmes, "throws a spell at");
  draw_wizard_book(m);
}

void make_kind(monster& m, uint8_t kind) {
  const Kind& k = kinds[kind];
  put_text(m.name, k.name);
  put_text(m.atmes, k.atmes);
  put_text(m.defmes, k.defmes);
  put_text(m.diemes, k.diemes);
  put_text(m.shotmes, k.shotmes);
  put(m.graphic, k.graphic);
  put(m.fire, k.fire);
  put(m.range, k.range);
  put(m.immunities, k.immunities);
  m.alignment = int8_t(k.alignment);
  m.spellnum = uint8_t(k.spellnum);
  if (k.undead) {
    m.status = STATUS_UNDEAD;
    m.id = uint8_t(kind + UNDEAD_BIT);
  } else {
    m.status = STATUS_REAL;
  }

  if (kind == KIND_UNKNOWN_BEAST) {
    m.mmoves = uint8_t(random(5));
    // Written only when the draw is 0, one time in four; otherwise the slot's earlier shot count
    // stands. The fly flag below works the same way.
    if (random(4) == 0) m.mshots = 1;
    m.attack = uint8_t(random(7));
    m.defend = uint8_t(random(7));
    m.status = uint8_t(1 + random(3));  // undead by status only: `id` keeps the plain kind
    if (random(4) != 0) m.fly = 1;
    return;
  }
  put(m.mmoves, k.mmoves);
  put(m.attack, k.attack);
  put(m.defend, k.defend);
  put(m.mshots, k.mshots);
  // The kind is tested first, so no other creature uses up this draw. It has to follow the put of
  // mshots, which would set the second shot back to 1.
  if (kind == KIND_GOLD_DRAGON && random(3) == 0) m.mshots = 2;
  put(m.fly, k.fly);

  // Each case fills as many entries as the kind's spellnum, entry 0 included: two for the Lich,
  // four for the Salamander. Entry 0 holds 0, which power() does not count as a spell.
  switch (kind) {
    case KIND_LICH:
      m.spells[0] = 0;
      m.spells[1] = uint8_t(1 + random(5));
      break;
    case KIND_GOLD_DRAGON:
    case KIND_LEPRECHAUN:
      m.spells[0] = 0;
      m.spells[1] = uint8_t(1 + random(28));
      m.spells[2] = uint8_t(1 + random(28));
      break;
    case KIND_NEMA:
      m.spells[0] = 0;
      m.spells[1] = 98;  // the tea spell
      break;
    case KIND_SALAMANDER:
      m.spells[0] = 0;
      m.spells[1] = m.spells[2] = m.spells[3] = 1;  // three fireballs
      break;
    default:
      break;
  }
}

// The user-defined statistics replace the built-in ones of a summoned creature.
void apply_user_statistics(monster& m, uint8_t kind) {
  // Runs after make_kind, so the built-in draws have already been made, and the name, texts,
  // picture and alignment stay those of the kind.
  const monster& u = mondata[kind];
  m.mmoves = u.mmoves;
  m.mshots = u.mshots;
  m.fire = u.fire;
  m.range = u.range;
  m.attack = u.attack;
  m.defend = u.defend;
  m.fly = u.fly;
  m.immunities = u.immunities;
  // The file's count leaves out entry 0, so 5 becomes 6 and entries 1..5 are drawn below.
  m.spellnum = uint8_t(u.spellnum + 1);
  int top = 30;  // books of spells 1..30, or of 1..3 when the count has 128 added
  // The comparison is made after the 1 was added: 130 in the file is 131 here, becomes 3, and
  // gives two spells from 1..3. This has to come before the cut to the book's size, which would
  // turn 131 into 28 and lose the mark.
  if (m.spellnum > 128) {
    m.spellnum = uint8_t(m.spellnum - 128);
    top = 3;
  }
  // A count beyond the book is cut to the book's 28 entries.
  m.spellnum = uint8_t(std::min<int>(m.spellnum, BOOK_ENTRIES));
  for (int e = 1; e < m.spellnum; ++e) m.spells[e] = uint8_t(1 + random(top));
  // The undead mark of `id` follows the file both ways, as blows look at it.
  if (u.status == STATUS_UNDEAD) {
    m.status = STATUS_UNDEAD;
    m.id = uint8_t(kind + UNDEAD_BIT);
  } else {
    m.status = STATUS_REAL;
    m.id = kind;
  }
}

// Keeps the low 16 bits as a signed number, so 40000 becomes -25536. power() and create pass their
// steps through it to hold the arithmetic to 16 bits.
int16_t wrap16(long v) { return int16_t(uint16_t(v)); }

}  // namespace

monster kindvalues(uint8_t kind) {
  monster m{};
  if (kind < 1 || kind > KINDS) return m;
  const Kind& k = kinds[kind];
  // Without this, -1 would turn into 255 in an unsigned byte.
  auto value = [](int v) { return uint8_t(v == NOT_WRITTEN ? 0 : v); };
  m.id = k.undead ? uint8_t(kind + UNDEAD_BIT) : kind;
  m.mmoves = value(k.mmoves);
  m.attack = value(k.attack);
  m.defend = value(k.defend);
  m.mshots = value(k.mshots);
  m.fire = value(k.fire);
  m.range = value(k.range);
  m.fly = value(k.fly);
  m.immunities = value(k.immunities);
  m.alignment = int8_t(k.alignment);
  m.spellnum = uint8_t(k.spellnum);
  m.status = k.undead ? STATUS_UNDEAD : STATUS_REAL;
  return m;
}

monster create(int8_t play, int8_t number, uint8_t whatsort, int8_t status, int8_t x, int8_t y) {
  monster& m = mon[play][number];
  m.whatside = uint8_t(play);
  // make_kind replaces this only for an undead kind, by adding UNDEAD_BIT; other creatures keep
  // the plain number.
  m.id = whatsort;
  m.x = uint8_t(x);
  m.y = uint8_t(y);
  sq[x][y].whatside = uint8_t(play);
  sq[x][y].whatmonster = uint8_t(number);

  if (whatsort == WIZARD) {
    make_wizard(m, play);
  } else if (whatsort >= 1 && whatsort <= KINDS) {
    make_kind(m, whatsort);
    // Slot 0 keeps the built-in values even when it is given a catalogue kind.
    if (UD_MONSTERS && mondata_read && number != 0) apply_user_statistics(m, whatsort);
  }

  // Comes after the steps above because they set the status themselves, and before power(), which
  // cuts an illusion to a fifth. An undead kind loses its undead status here, but its id keeps the
  // mark. When cheetR equals the current player, the creature stays as it was made.
  if (status == STATUS_ILLUSION && cheetR != int(curpla)) m.status = STATUS_ILLUSION;

  // A real Lion with built-in values has power (4 + 4) * 4 + 15 = 47 and alignment 1, so a player
  // at 280 reaches 327 and is held at 299. As an illusion it would add only 9.
  int16_t a = wrap16(alignment[play] + long(wrap16(long(m.power()) * m.alignment)));
  alignment[play] = std::clamp<int16_t>(a, -299, 299);
  return m;
}

int16_t monster::power() const {
  int16_t pow = wrap16(long(attack + defend) * mmoves);
  // The division drops the remainder: range 6 adds 7 in all, and range 5 adds 6. The number of
  // shots makes no difference.
  if (mshots) pow = wrap16(pow + range / 3 + 5);
  if (fly) pow = wrap16(pow + 5);
  pow = wrap16(pow + 2 * spellnum);
  // The book has 28 entries, whatever the count says.
  int entries = std::min<int>(spellnum, BOOK_ENTRIES);
  // Takes back the 2 points counted above for each empty entry, so a Lich's two entries, the first
  // of them 0, are worth 2.
  for (int i = 0; i < entries; ++i)
    if (spells[i] == 0) pow = wrap16(pow - 2);
  // Applied before the flat 15, which is therefore not raised: a built-in Skeleton has (2 + 2) * 1
  // = 4, then 6, then 21.
  if (status == STATUS_UNDEAD) pow = wrap16(long(pow * 1.5));
  pow = wrap16(pow + 15);
  // Here the 15 is included and the fraction is cut off. Status holds one value, so an illusory
  // Skeleton misses the undead bonus: 4 + 15 = 19 gives 3.
  if (status == STATUS_ILLUSION) pow = wrap16(long(pow * 0.2));
  // This status and the next replace the computed figure, whatever the other fields still hold.
  if (status == STATUS_GONE) return 0;
  if (status == STATUS_SHADE) return 1;
  return pow;
}

}  // namespace vonde
