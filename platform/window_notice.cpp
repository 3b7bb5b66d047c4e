/*
 * Paints a framed message into a private screen-sized buffer and tracks whether it still has to be
 * drawn or has run out. show wraps the text, paints the box and starts the notice as not yet
 * drawn. From then on due asks for it in each frame until drawn is called, and later only when the
 * screen beneath is redrawn, until ends switches it off.
 */
#include "platform/window_notice.h"

#include <algorithm>

#include "platform/font.h"
#include "platform/picture_output.h"

namespace vonde {

namespace {

constexpr int HEADING = 12;  // the panel's own colours
constexpr int FRAME = 14;
constexpr int TEXT = 15;
constexpr int BACKGROUND = 0;
// With AREA 156 by 83 this gives 18 characters across and 7 rows, one of them the heading.
constexpr int COLUMNS = (WindowNotice::AREA.w - 8) / 8;
constexpr int ROWS = (WindowNotice::AREA.h - 6) / 10;

}  // namespace

namespace {
std::vector<std::string> wrap_all(const std::string& text, int columns) {
  std::vector<std::string> lines;
  for (size_t pos = 0; pos < text.size();) {
    size_t n = std::min(text.size() - pos, size_t(columns));
    const size_t newline = text.find('\n', pos);
    if (newline != std::string::npos && newline < pos + n) {
      lines.push_back(text.substr(pos, newline - pos));
      pos = newline + 1;
      continue;
    }
    // Only a line with more text after it is cut back to a separator, which stays at its end: at
    // 10 columns "/home/user/shot.png" becomes "/home/", "user/" and "shot.png".
    if (pos + n < text.size()) {
      size_t slash = text.find_last_of("/ ", pos + n - 1);
      if (slash != std::string::npos && slash >= pos) n = slash + 1 - pos;
    }
    lines.push_back(text.substr(pos, n));
    pos += n;
  }
  return lines;
}
}  // namespace

std::vector<std::string> wrap_path(const std::string& text, int columns, int max_lines) {
  // More than 3 columns leave room for "..." and keep the starting length below from going under
  // zero.
  if (columns <= 3 || max_lines <= 0) return {};
  std::vector<std::string> lines = wrap_all(text, columns);
  // Too long: the file's name matters most, so keep the longest end that fits after "...".
  for (size_t keep = size_t(max_lines) * columns - 3; int(lines.size()) > max_lines; --keep)
    lines = wrap_all("..." + text.substr(text.size() - std::min(keep, text.size())), columns);
  return lines;
}

WindowNotice::WindowNotice() : pixels_(std::make_unique<std::array<uint8_t, SCREEN_W * SCREEN_H>>()) {
  palette_to_argb(start_palette(), argb_);
}

void WindowNotice::show(const std::string& heading, const std::string& text, int64_t until_us) {
  uint8_t* px = pixels_->data();
  const FrameRect& a = AREA;
  for (int y = a.y; y < a.y + a.h; ++y)
    for (int x = a.x; x < a.x + a.w; ++x) {
      const bool edge = x == a.x || y == a.y || x == a.x + a.w - 1 || y == a.y + a.h - 1;
      px[y * SCREEN_W + x] = edge ? FRAME : BACKGROUND;
    }
  auto put_text = [&](int x, int y, const std::string& s, uint8_t colour) {
    for (unsigned char ch : s) {
      for (int r = 0; r < 8; ++r) {
        const uint8_t bits = font_row(ch, r);
        for (int b = 0; b < 8; ++b)
          if (bits & (0x80 >> b)) px[(y + r) * SCREEN_W + x + b] = colour;
      }
      x += 8;
    }
  };
  put_text(a.x + 4, a.y + 3, heading.substr(0, COLUMNS), HEADING);
  int y = a.y + 13;
  for (const std::string& line : wrap_path(text, COLUMNS, ROWS - 1)) {
    put_text(a.x + 4, y, line, TEXT);
    y += 10;
  }
  active_ = true;
  drawn_ = false;
  until_us_ = until_us;
}

bool WindowNotice::due(const std::vector<FrameRect>& dirty, bool all) const {
  if (!active_) return false;
  if (!drawn_ || all) return true;
  const FrameRect& a = AREA;
  // Rectangles that merely touch the box's edge do not count as overlapping it.
  return std::any_of(dirty.begin(), dirty.end(), [&](const FrameRect& r) {
    return r.x < a.x + a.w && a.x < r.x + r.w && r.y < a.y + a.h && a.y < r.y + r.h;
  });
}

bool WindowNotice::ends(int64_t now_us) {
  // The notice already ends at until_us_ itself, and clearing active_ makes later calls return
  // false.
  if (!active_ || now_us < until_us_) return false;
  active_ = false;
  return true;
}

}  // namespace vonde
