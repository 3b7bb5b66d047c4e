// The keys that walk and pick a neighbour besides the digits.
#pragma once

namespace vonde {

// A key remapped with --key stands for its command's own key. The arrow keys and Home, Page
// Up, End and Page Down stand for the keypad digits they share a key with (8 2 4 6, 7 9 1 3);
// every other key is itself.
int keypad_key(int key);

}  // namespace vonde
