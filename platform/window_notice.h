// A short message the window lays over the panel's bottom box for a few seconds (where a
// screenshot went), drawn into the window only: the game's own screen is never touched.
// Free of SDL, so that it can be tested.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/graphics.h"
#include "platform/window_frame.h"

namespace vonde {

// `text` cut into lines of at most `columns` characters, after a '/' or a blank where one
// falls in the line, and at every line break. Beyond `max_lines` the end is kept and the first line starts with "...".
std::vector<std::string> wrap_path(const std::string& text, int columns, int max_lines);

class WindowNotice {
 public:
  static constexpr FrameRect AREA{482, 397, 156, 83};  // the panel's "Looking at:" box

  WindowNotice();

  void show(const std::string& heading, const std::string& text, int64_t until_us);
  bool active() const { return active_; }
  // Whether this frame must draw the notice: it is new, or the screen under it is drawn again.
  bool due(const std::vector<FrameRect>& dirty, bool all) const;
  void drawn() { drawn_ = true; }
  // True once, when the notice has run out: the window must then show the screen there again.
  bool ends(int64_t now_us);

  // A full screen of palette indices holding the notice inside AREA, and the colours, in the
  // start palette, that draw it (the game may have changed its own meanwhile).
  const uint8_t* pixels() const { return pixels_->data(); }
  const uint32_t* argb() const { return argb_; }

 private:
  std::unique_ptr<std::array<uint8_t, SCREEN_W * SCREEN_H>> pixels_;
  uint32_t argb_[256] = {};
  bool active_ = false;
  bool drawn_ = false;
  int64_t until_us_ = 0;
};

}  // namespace vonde
