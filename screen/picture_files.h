// Every picture file the game reads, listed once: the loading at start-up, the contact sheet
// and the tests take their names from here. (The build compiles whatever assets/pictures holds.)
#pragma once

#include <cstdint>

namespace vonde {

constexpr int PICTURE_BYTES = 1024;  // 32 x 32, one palette index per pixel, row by row
constexpr int DEATH_PICTURE_BYTES = 64 * 64;

// Where a picture goes. The board's stores (TILE to SPARKS) are filled at start-up in the
// list's order; the others are read where they are shown.
enum class PictureStore : uint8_t {
  TILE,       // tile[entry]: the creatures and wizards, by `graphic`
  TERRAIN,    // terrt[entry]: land entry + 1
  EXPLOSION,  // shroom[entry]: the frames of an explosion
  ORB,        // ball[entry]: land LAND_ORB + entry
  START,      // start: an orb's centre with its wizard on it
  SPARKS,     // sparks
  POINTER,    // the mouse pointer's pictures
  LOGO,       // the title's logo halves, also on the set-up screen
  LETTER,     // the title's letters and its eye
  PANEL,      // the panel's logos, the spell book, the set-up screen's star, the skull
  DEATH,      // the death window, 64 x 64
};

struct PictureFile {
  const char* name;
  PictureStore store;
  uint8_t entry;
  const char* label;  // what the contact sheet says of it
};

inline constexpr PictureFile PICTURE_FILES[] = {
    {"hat3.dat", PictureStore::TILE, 1, "1 wizard"},
    {"hat.dat", PictureStore::TILE, 0, "0 wizard"},
    {"hat2.dat", PictureStore::TILE, 23, "23 wizard"},
    {"bat.dat", PictureStore::TILE, 2, "2 Little bat"},
    {"behold.dat", PictureStore::TILE, 3, "3 Beholder"},
    {"warrior.dat", PictureStore::TILE, 4, "4 Retainer"},
    {"skelly.dat", PictureStore::TILE, 5, "5 Skeleton"},
    {"hydra.dat", PictureStore::TILE, 6, "6 Hydra"},
    {"goblin.dat", PictureStore::TILE, 7, "7 Goblin"},
    {"rdrag.dat", PictureStore::TILE, 8, "8 Red Dragon"},
    {"spec.dat", PictureStore::TILE, 9, "9 Spectre"},
    {"lich.dat", PictureStore::TILE, 10, "10 Lich"},
    {"gdrag.dat", PictureStore::TILE, 11, "11 Gold Dragon"},
    {"nema.dat", PictureStore::TILE, 12, "12 A nema"},
    {"lion.dat", PictureStore::TILE, 13, "13 Lion"},
    {"gnome.dat", PictureStore::TILE, 14, "14 Brownie"},
    {"wolf.dat", PictureStore::TILE, 15, "15 Wolf"},
    {"gryphon.dat", PictureStore::TILE, 16, "16 Gryphon"},
    {"mantic.dat", PictureStore::TILE, 17, "17 Manticore"},
    {"centaur.dat", PictureStore::TILE, 18, "18 Centaur"},
    {"eagle.dat", PictureStore::TILE, 19, "19 Bald Eagle"},
    {"giant.dat", PictureStore::TILE, 20, "20 Giant"},
    {"sala.dat", PictureStore::TILE, 21, "21 Salamander"},
    {"mutant.dat", PictureStore::TILE, 22, "22 Unknown"},
    {"arch.dat", PictureStore::TILE, 24, "24 Archer"},
    {"ghost.dat", PictureStore::TILE, 25, "25 Ghost"},
    {"tree.dat", PictureStore::TERRAIN, 0, "1 trees"},
    {"wall.dat", PictureStore::TERRAIN, 1, "2 wall"},
    {"stump.dat", PictureStore::TERRAIN, 2, "3 stump"},
    {"crater.dat", PictureStore::TERRAIN, 3, "4 crater"},
    {"mirk.dat", PictureStore::TERRAIN, 4, "5 mirkwoods"},
    {"grass.dat", PictureStore::TERRAIN, 5, "6 tall grass"},
    {"flame.dat", PictureStore::TERRAIN, 6, "7 raging fires"},
    {"flame2.dat", PictureStore::TERRAIN, 7, "8 tall flames"},
    {"shroom1.dat", PictureStore::EXPLOSION, 0, "frame 1"},
    {"shroom2.dat", PictureStore::EXPLOSION, 1, "frame 2"},
    {"shroom3.dat", PictureStore::EXPLOSION, 2, "frame 3"},
    {"shroom4.dat", PictureStore::EXPLOSION, 3, "frame 4"},
    {"shroom5.dat", PictureStore::EXPLOSION, 4, "frame 5"},
    {"shroom6.dat", PictureStore::EXPLOSION, 5, "frame 6"},
    {"shroom7.dat", PictureStore::EXPLOSION, 6, "frame 7"},
    {"shroom8.dat", PictureStore::EXPLOSION, 7, "frame 8"},
    {"ball.dat", PictureStore::ORB, 0, "10 top centre"},
    {"arm1.dat", PictureStore::ORB, 1, "11 top left"},
    {"arm2.dat", PictureStore::ORB, 2, "12 top right"},
    {"arm3.dat", PictureStore::ORB, 3, "13 bottom centre"},
    {"arm4.dat", PictureStore::ORB, 4, "14 bottom left"},
    {"arm5.dat", PictureStore::ORB, 5, "15 bottom right"},
    {"start.dat", PictureStore::START, 0, "centre occupied"},
    {"sparks.dat", PictureStore::SPARKS, 0, "sparks"},
    {"mouse0.dat", PictureStore::POINTER, 0, "normal"},
    {"mouse1.dat", PictureStore::POINTER, 1, "alternative"},
    {"mouse2.dat", PictureStore::POINTER, 2, "casting"},
    {"mouse3.dat", PictureStore::POINTER, 3, "aiming"},
    {"lum.dat", PictureStore::LOGO, 0, "logo left"},
    {"ky.dat", PictureStore::LOGO, 1, "logo right"},
    {"t1.dat", PictureStore::LETTER, 0, "letter 1"},
    {"t2.dat", PictureStore::LETTER, 1, "letter 2"},
    {"t3.dat", PictureStore::LETTER, 2, "letter 3"},
    {"t4.dat", PictureStore::LETTER, 3, "letter 4"},
    {"t5.dat", PictureStore::LETTER, 4, "letter 5"},
    {"t7.dat", PictureStore::LETTER, 5, "eye closed"},
    {"t8.dat", PictureStore::LETTER, 6, "eye open"},
    {"loga.dat", PictureStore::PANEL, 0, "panel logo left"},
    {"logb.dat", PictureStore::PANEL, 1, "panel logo right"},
    {"spells.dat", PictureStore::PANEL, 2, "spell book"},
    {"star.dat", PictureStore::PANEL, 3, "star"},
    {"Askull.dat", PictureStore::PANEL, 4, "skull"},
    {"death.dat", PictureStore::DEATH, 0, "death (64x64)"},
};

// The stores that the start-up fills.
constexpr bool board_store(PictureStore s) { return s <= PictureStore::SPARKS; }

// How many bytes a file of the list holds.
constexpr int picture_file_bytes(const PictureFile& f) {
  return f.store == PictureStore::DEATH ? DEATH_PICTURE_BYTES : PICTURE_BYTES;
}

// The file of a store's entry; null when the list has none.
constexpr const char* picture_file(PictureStore store, int entry) {
  for (const PictureFile& f : PICTURE_FILES)
    if (f.store == store && f.entry == entry) return f.name;
  return nullptr;
}

}  // namespace vonde
