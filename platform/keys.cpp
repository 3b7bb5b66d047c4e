/*
 * Translates between key codes and names by searching one small table, then letting printable
 * characters stand for themselves. Both directions share the table and the printable test, so a
 * name made here reads back as the same key.
 */
#include "platform/keys.h"

namespace vonde {

namespace {

const struct {
  int key;
  const char* name;
} names[] = {
    {' ', "space"},        {KEY_ENTER, "enter"},   {KEY_BACKSPACE, "backspace"},
    {KEY_ESCAPE, "esc"},   {KEY_UP, "up"},         {KEY_DOWN, "down"},
    {KEY_LEFT, "left"},    {KEY_RIGHT, "right"},   {KEY_HOME, "home"},
    {KEY_END, "end"},      {KEY_PAGEUP, "pageup"}, {KEY_PAGEDOWN, "pagedown"},
    {KEY_F2, "f2"},        {KEY_F10, "f10"},
};

bool printable(int c) { return c > 32 && c < 127; }

}  // namespace

int key_by_name(const std::string& name) {
  for (const auto& n : names)
    if (name == n.name) return n.key;
  if (name.size() == 1 && printable(static_cast<unsigned char>(name[0])))
    return static_cast<unsigned char>(name[0]);
  return -1;
}

std::string key_name(int key) {
  for (const auto& n : names)
    if (key == n.key) return n.name;
  // Codes from 256 up fail the test, so the cast to char loses nothing.
  if (printable(key)) return std::string(1, char(key));
  return "";
}

}  // namespace vonde
