/*
 * Shows the help page of a spell in a framed box over the board view. The pages are a constant
 * table keyed by spell number; spellhelptext finds one and hands out a view of its rows, and
 * screenmsgs::spellhelp draws the box, the spell's name in its own colour and those rows beneath
 * it. The spell book calls the drawing while a spell is being chosen, and control returns there
 * after a key press, once the view has been drawn again. The drawing changes the shared colour,
 * fill and text settings of the graphics layer and does not put them back.
 */
#include "spells/spell_help.h"

#include <array>

#include "core/game_state.h"
#include "platform/graphics.h"
#include "screen/board_view.h"
#include "screen/orb_pulse.h"
#include "screen/panel.h"

namespace vonde {

namespace {

// A page has at most eleven lines and two blank rows; the rest of its rows are null.
struct HelpPage {
  // The key the lookup compares. A page's position in the table can't stand in for it, because the
  // numbers jump from 58 to 98, so each page has to carry its own; if two pages had the same
  // number, only the first would be found.
  int spell;
  // The first null ends the page, so a gap must be written as "" and not left out: an empty string
  // is a real pointer and takes up a row. Height limits a page too. The eleven rows of page 37
  // start at y 200 to 300, and a twelfth would start at 310, the last that still fits above the
  // frame's bottom edge at 320.
  std::array<const char*, 13> rows;
};

// Every page fits its box: at most 21 letters from x 160 stay inside the frame at x 330.
constexpr HelpPage pages[] = {
    {1, {"This spell casts a", "powerful missile", "with range about 6", "squares.  It can set",
         "fire to the ground", "and destroy shades."}},
    {2, {"Scrambles the vonde,", "rerolls your powers", "and meddles with the",
         "monsters. Desperate!"}},
    {3, {"A weak magic arrow at", "any foe in sight."}},
    {4, {"A crackling ray of", "mind power: stronger", "than an arrow, weaker",
         "than a fireball."}},
    {5, {"Pick any creature and", "it gains two points", "of attack and two of",
         "defence, for good.", "Even an enemy's!"}},
    {6, {"Turns a creature into", "a hero: three more", "attack, three more",
         "defence and one more", "move, for the rest", "of the game."}},
    {7, {"Wakes a shade as an", "undead warrior. Mind,", "it stays loyal to its",
         "old master, so raise", "your own dead, not", "the enemy's!"}},
    {8, {"Sows your own trees", "here and there over a", "7x7 patch round any",
         "square you like. The", "vonde loves it, and", "you turn much more", "good for it."}},
    {9, {"Plants six trees of", "yours, one at a time,", "on squares in sight",
         "and within 6. Being", "green makes you a", "little more good."}},
    {10, {"Builds six walls on", "squares in sight and", "within 6. Hide away!"}},
    {11, {"Blows a square into a", "crater, creature and", "all. It may miss and",
          "wizards just laugh."}},
    {12, {"This spell can", "make an enemy", "monster change sides.", "As the little 'L'",
          "after it suggests,", "though, you have to", "be able to see the", "target to use it."}},
    {13, {"Brings back the first", "creature you lost for", "good, real this time,",
          "a bit fiercer, on the", "spot where it fell."}},
    {14, {"Halves the attack and", "defence of a creature", "you point at, rounded",
          "down. Best used on a", "big brute."}},
    {15, {"Doubles the moves of", "a creature for good.", "A lumbering hydra", "suddenly scampers",
          "about the vonde."}},
    {16, {"Gives wings and one", "more move to any", "creature you pick."}},
    {17, {"Wraps a creature in", "magic armour: three", "more defence for the", "rest of the game.",
          "Wizards love it."}},
    {18, {"Calls a swarm of", "stinging things onto", "every square next to", "you. Friend or foe,",
          "wizard or not, all", "may be struck down."}},
    {19, {"A storm of raw magic", "lashes all creatures", "within 3 squares, yet",
          "spares wizards. It", "ends your turn."}},
    {20, {"Sends a wave along a", "line up to 8 squares,", "leaving craters and",
          "wiping out creatures", "but wizards."}},
    {21, {"Makes a copy of any", "creature, friend or", "foe, and the copy", "fights for you. It",
          "appears close to the", "original. A copy of", "an illusion is just", "as false. Wizards",
          "cannot be copied, and", "one try in 4 fails."}},
    {22, {"Shakes a 5x5 patch of", "the vonde up to 4", "squares off. Half the",
          "creatures there drop", "into the cracks.", "", "Those on orbs, and",
          "wizards, stand firm.", "Orbs and trees crack."}},
    {23, {"Plants six patches of", "tall grass on squares", "in sight, within 6.",
          "Grass slows walkers", "and spreads. Burns!"}},
    {24, {"Turns you into a", "random creature, for", "better or worse. A", "wizard loses its book",
          "but is still the one", "who must survive."}},
    {25, {"Plants six mirkwoods,", "which devour their", "neighbours in time.",
          "Evil, of course."}},
    {26, {"Pick one of your own", "spells, then any", "creature: it learns", "that spell and you",
          "keep yours. Giving", "away Gift itself only", "confuses the spell."}},
    {27, {"Moves any creature to", "any square you like,", "near or far, seen or",
          "not. Drop a foe in a", "wall, fetch a friend,", "or hop off yourself.",
          "Other wizards resist,", "and the landing spot", "must be empty."}},
    {28, {"Blights a tree or a", "good creature into a", "crater. It may go",
          "astray. A bit evil."}},
    {29, {"Smites a mirkwood or", "an evil creature into", "a crater. It may go",
          "astray. A bit good."}},
    {30, {"Sets an illusion of", "yourself beside you,", "with a spell book of",
          "its own. It never", "fails, but True Sight", "sees through it."}},
    {31, {"Calls a floating eye", "that glares psionic", "rays up to 6 squares",
          "away. Slow, but it", "flies and shrugs off", "rays itself. Evil.",
          "Even odds to call."}},
    {32, {"A loyal retainer who", "always comes. Solid", "in defence, modest in",
          "attack, and far too", "loyal to be charmed", "away. Good."}},
    {33, {"Rattles up an undead", "skeleton. Slow and", "feeble, but only the",
          "undead and wizards", "harm it in a fight.", "Rays hardly hurt it."}},
    {34, {"Calls a little bat.", "Quick, it flies and", "it is cheap, but its",
          "claws would not scare", "a mouse. Good for", "blocking a path.", "Evil, mildly."}},
    {35, {"A trusty archer who", "always answers. Twice", "a turn he shoots", "arrows up to 8",
          "squares away. Keep", "him from melee, where", "he is feeble, and he",
          "cannot be charmed.", "Good."}},
    {36, {"Summons a filthy", "goblin. Easy to call,", "it jabs hard for its",
          "size but falls over", "at a sneeze. Makes", "you a touch more", "evil."}},
    {37, {"Calls a red dragon:", "a flying terror that", "slashes at 7 and", "defends at 7. Once a",
          "turn it breathes fire", "4 squares, burning", "foes and trees alike.",
          "Hard to call, and it", "makes you much more", "evil. Worth it? Oh,", "probably."}},
    {38, {"A ghastly undead", "spectre. Only wizards", "and the undead can", "hurt it in melee.",
          "Evil, naturally."}},
    {39, {"Calls an undead", "wizard. Strong, it", "fires rays at close", "range and knows one",
          "spell itself. Only", "the undead and", "wizards can harm it.", "Hard to call. Evil."}},
    {40, {"A cowled ghost that", "flies about saying", "boo. Feeble in", "defence, but only the",
          "undead and wizards", "can touch it.", "Evil."}},
    {41, {"The mightiest of all:", "a flying gold dragon", "with 9 defence that", "breathes fire 5",
          "squares, sometimes", "twice, and knows two", "spells. Very hard to",
          "call; makes you much", "more good."}},
    {42, {"Up to five retainers", "and archers gather", "around you.", "", "", "Never fails, but",
          "pride costs a little", "of your goodness."}},
    {43, {"Calls up to two odd", "creatures of chance,", "anything from a bat", "to a lich, though",
          "never a dragon. With", "a sidhe about, four.", "Trust to luck!"}},
    {44, {"Summons a nema to a", "random spot of the", "vonde. She is no", "fighter, but she",
          "brews a fine pot of", "tea. A creature next", "to her that drinks it",
          "fights and moves far", "better; then she", "skips away home."}},
    {45, {"A majestic lion,", "quick on its feet", "with 4 moves and a", "mighty 4 in attack",
          "and defence. A fine", "all-rounder. Good.", "Even odds to call."}},
    {46, {"Calls a footling", "brownie, easy to get", "but hardly a warrior:",
          "1 in attack and 1 in", "defence. Handy for", "filling a gap or", "blocking a doorway.",
          "Good."}},
    {47, {"Calls a sidhe, a wee", "fellow with a club", "and two spells up his",
          "sleeve. Weak in a", "fight, mind.", "", "While one is about,", "Summon calls twice as",
          "many creatures."}},
    {48, {"While not as", "powerful as the", "wolf, these hounds", "are loyal and the",
          "spell cannot fail", "to call one."}},
    {49, {"A ravening grey wolf", "with 4 moves and 3 in", "attack and defence.",
          "Fast and fierce, it", "runs down wizards.", "Evil."}},
    {50, {"Calls a mutant beast", "of random make: its", "moves, attack and",
          "defence are anyone's", "guess, it often flies", "and may be real,", "undead or a mere",
          "illusion. Neutral."}},
    {51, {"A huge gryphon that", "flies, moves 4 and", "tears in at 7 attack.",
          "Hard to call, but a", "splendid beast, and", "good."}},
    {52, {"A malicious manticore", "that throws spikes 5", "squares once a turn",
          "and bites up close.", "Tricky to call.", "Evil."}},
    {53, {"An armed centaur who", "gallops 4 squares a", "turn and shoots", "arrows 6 squares. In",
          "melee he tramples at", "3 and defends at 3.", "A fine skirmisher to",
          "harry the foe from", "afar. Tricky to call;", "good."}},
    {54, {"A noble bald eagle.", "It flies 5 squares a", "turn and swoops with",
          "5 attack, but with 2", "defence it is easily", "knocked from the sky.",
          "Strike fast and hard.", "Good."}},
    {55, {"A mighty giant, slow", "on its feet but", "stomping at 6 attack",
          "with 4 defence. Holds", "a line like a wall.", "Even odds to call.", "Good."}},
    {56, {"A hissing salamander,", "at home in flames and", "proof against fire.",
          "It fights at 3 and", "carries 3 fireballs", "in its spell book,", "one for each turn.",
          "Good."}},
    {57, {"A stinking zombie.", "Easy to call, slow", "and weak, but undead:",
          "only wizards and the", "undead can harm it in", "melee. Rays hardly",
          "scratch it. Evil."}},
    {58, {"A many-headed hydra.", "It crawls 1 square a", "turn, but with 8",
          "defence it is a rock", "few can crack. Plant", "it where the foe must",
          "pass. Even odds to", "call. Evil."}},
    {98, {"The nema shares her", "tea with a creature", "next to her or with",
          "herself: more attack,", "defence, moves and", "range. Then she goes."}},
    {99, {"This spell will", "destroy any illusory", "monster. This ", "includes ones",
          "created by the", "mirror spell."}},
};

}  // namespace

// Searches the table from the top and returns the first page whose number matches. The span points
// straight into the constant table, which lives as long as the program, so a caller may keep it
// and has nothing to free. It is found by number alone, so a page may be added anywhere in the
// table.
std::span<const char* const> spellhelptext(int which) {
  for (const HelpPage& p : pages) {
    if (p.spell != which) continue;
    // Counts the rows in use. The size test comes before the row is read, so a page that fills all
    // 13 entries, with no null to stop at, is not read past its end. An empty string counts: page
    // 22 has "" as its sixth row and three more after it, which gives 9, not 5.
    size_t n = 0;
    while (n < p.rows.size() && p.rows[n]) ++n;
    return {p.rows.data(), n};
  }
  // An empty span, not an error: the drawing loop then runs zero times and the box shows just its
  // heading and the name.
  return {};
}

// Returns only after a key press, so the caller's loop stands still meanwhile. It expects the
// write mode to be COPY_PUT, and the spell book, which draws its highlight in XOR_PUT, switches
// before the call. Afterwards that caller must set XOR_PUT and its highlight colour again, since
// this leaves the spell's colour as the drawing colour. The box covers x 150 to 330, clear of the
// spell list that starts at 482.
void screenmsgs::spellhelp(int which) {
  setcolor(15);
  setfillstyle(SOLID_FILL, 0);
  bar(150, 80, 330, 320);
  // The frame has the same corners as the filled area, so it must come after the fill, which would
  // otherwise paint over it.
  rectangle(150, 80, 330, 320);
  bigtile(174, 90, loga, 2, 0);
  bigtile(238, 90, logb, 2, 0);
  // The page widths depend on this font: at size 1 a letter is 8 pixels wide, so 21 letters from x
  // 160 take 168 pixels and end at 327, just inside the frame at 330.
  settextstyle(0, 0, 1);
  outtextxy(160, 170, "Help on:");
  // Starts as the current white because spellname leaves it untouched for a number it doesn't
  // know; "*shrug*" then appears in the same colour as the heading.
  uint8_t colour = uint8_t(getcolor());
  const char* name = spellname(which, &colour);
  // Stays in force for the help rows below, so the whole page takes the colour of its spell.
  setcolor(colour);
  outtextxy(160, 180, name);
  int y = HELP_FIRST_ROW;
  for (const char* row : spellhelptext(which)) {
    outtextxy(HELP_TEXT_X, y, row);
    // Moves down for an empty row as well, which is what leaves the gap: on page 22 the sixth row
    // puts nothing at y 250 and the text goes on at 260.
    y += HELP_ROW;
  }
  // The key that opened the page was already read by the spell book, so this waits for a fresh
  // one.
  mygetch();
  // The pixels under the box were not saved, so the view is drawn again around curx, cury to cover
  // it.
  drawmap(int8_t(curx), int8_t(cury));
}

}  // namespace vonde
