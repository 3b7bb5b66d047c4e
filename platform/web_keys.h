// What the page's keys mean to the game: free of the browser, so that the rules can be tested.
#pragma once

#include <string_view>

#include "platform/window_keys.h"

namespace vonde {

// A key going down on the page, named as the browser names it (KeyboardEvent key and code).
struct PageKey {
  std::string_view key, code;
  bool alt = false, ctrl = false, meta = false, repeat = false;
};

struct PageKeyOutcome {
  KeyOutcome out;
  bool handled = false;  // the browser must not act on it as well (scrolling, finding, ...)
};

PageKeyOutcome page_key_down(const PageKey& k);

}  // namespace vonde
