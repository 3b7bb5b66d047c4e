/*
 * Converts picture sources to palette bytes and back. Reading loads the whole file, then walks it
 * line by line: size and key lines fill a table from character to value, and after the rows line
 * that table turns each further line into pixels. Writing goes the other way, giving each value in
 * use a character and producing text the parser accepts. Both directions share one rule for legend
 * characters and one for sizes. The caller's result is set only on success; a failure returns
 * false with a message.
 */
#include "tools/picture_source.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <optional>
#include <sstream>

#include "platform/shown_text.h"

namespace vonde {

namespace {

// The carriage return counts as blank because files are read in binary mode, so the CR of a CR LF
// line end is still there and has to be dropped.
bool is_blank(char c) { return c == ' ' || c == '\t' || c == '\r'; }

// Any printable character other than the space and the comment mark.
bool key_character_allowed(char c) { return c > ' ' && c <= '~' && c != ';'; }

// Bytes outside printable ASCII come out as hex, a tab as "byte 0x09"; the cast to uint8_t keeps
// bytes above 127 from being sign-extended.
std::string shown(char c) {
  if (c > ' ' && c <= '~') return std::string("'") + c + "'";
  if (c == ' ') return "' ' (a space)";
  char buf[16];
  std::snprintf(buf, sizeof buf, "byte 0x%02X", unsigned(uint8_t(c)));
  return buf;
}

// Split at the same blanks that make a line empty: a stream's wider idea of white space (a
// vertical tab, a form feed) would leave a line that is not blank without a word.
std::vector<std::string> words(const std::string& line) {
  std::vector<std::string> out;
  size_t i = 0;
  while (i < line.size()) {
    while (i < line.size() && is_blank(line[i])) ++i;
    size_t j = i;
    while (j < line.size() && !is_blank(line[j])) ++j;
    if (j > i) out.push_back(line.substr(i, j - i));
    i = j;
  }
  return out;
}

// Takes digits only and at most four of them, so the sum stays within 9999 and cannot overflow. An
// empty word, a sign or "10000" gives no value, while "007" gives 7.
std::optional<int> small_number(const std::string& s) {
  if (s.empty() || s.size() > 4) return std::nullopt;
  int v = 0;
  for (char c : s) {
    if (c < '0' || c > '9') return std::nullopt;
    v = v * 10 + (c - '0');
  }
  return v;
}

}  // namespace

bool picture_size_allowed(int width, int height, PictureUse use) {
  if (use == PictureUse::icon) return width == height && (width == 16 || width == 32);
  return width == height && (width == 32 || width == 64);
}

bool parse_picture_source(const std::string& text, const std::string& file_name, PictureSource& out,
                          std::string& error, PictureUse use) {
  int line_no = 0;
  // The lower bound of 1 matters for an empty text, where no line was ever counted. Errors found
  // after the loop carry the number of the last line read.
  auto fail = [&](const std::string& what) {
    error = shown_text(file_name, 200) + ":" + std::to_string(std::max(line_no, 1)) + ": " + what;
    return false;
  };

  std::array<int, 256> value_of;  // by character; -1 when the legend does not name it
  std::array<int, 256> key_line;
  value_of.fill(-1);
  key_line.fill(0);
  // Also serves as the "size seen" flag: lines count from 1, so 0 means none yet.
  int size_line = 0;
  int width = 0, height = 0;
  bool in_rows = false;
  int rows = 0;
  std::vector<uint8_t> pixels;

  size_t pos = 0;
  while (pos < text.size()) {
    size_t end = text.find('\n', pos);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(pos, end - pos);
    // Steps over the newline. At the end of the text this lands past its size and ends the loop,
    // so a final newline adds no extra line.
    pos = end + 1;
    ++line_no;
    while (!line.empty() && is_blank(line.back())) line.pop_back();
    size_t first = 0;
    while (first < line.size() && is_blank(line[first])) ++first;
    // Comments are whole lines only: "key a 5 ; red" has five words and is refused. The test
    // applies among the rows too, which is why ';' cannot be a key: a row starting with it would
    // be skipped.
    if (first == line.size() || line[first] == ';') continue;

    // There is no way back from the rows: a later "size" or "key" line is read as pixels. Leading
    // blanks were not cut, so they count as columns and fail as unknown characters.
    if (in_rows) {
      if (rows == height)
        return fail("more than " + std::to_string(height) + " rows, expected " +
                    std::to_string(height));
      if (int(line.size()) != width)
        return fail("row has " + std::to_string(line.size()) + " characters, expected " +
                    std::to_string(width));
      for (size_t c = 0; c < line.size(); ++c) {
        int v = value_of[uint8_t(line[c])];
        if (v < 0)
          return fail("unknown character " + shown(line[c]) + " in column " +
                      std::to_string(c + 1) + " (no key line for it)");
        pixels.push_back(uint8_t(v));
      }
      ++rows;
      continue;
    }

    // The line is known to hold a non-blank character, and words() splits at the same blanks, so
    // w[0] exists.
    std::vector<std::string> w = words(line);
    if (w[0] == "size") {
      if (size_line)
        return fail("second size line (the first is line " + std::to_string(size_line) + ")");
      std::optional<int> sw = w.size() == 3 ? small_number(w[1]) : std::nullopt;
      std::optional<int> sh = w.size() == 3 ? small_number(w[2]) : std::nullopt;
      if (!sw || !sh) return fail("bad size line, expected 'size WIDTH HEIGHT'");
      if (!picture_size_allowed(*sw, *sh, use))
        return fail("size " + std::to_string(*sw) + " x " + std::to_string(*sh) + " is not allowed: " +
                    (use == PictureUse::icon ? "an icon is 16 x 16 or 32 x 32"
                                             : "a picture is 32 x 32 or 64 x 64"));
      width = *sw;
      height = *sh;
      size_line = line_no;
    } else if (w[0] == "key") {
      if (w.size() != 3) return fail("bad key line, expected 'key CHARACTER VALUE'");
      if (w[1].size() != 1 || !key_character_allowed(w[1][0]))
        return fail("bad key line: the character must be one printable character other than ';'");
      std::optional<int> v = small_number(w[2]);
      if (!v || *v > 255)
        return fail("bad key line: the value '" + shown_text(w[2]) + "' is not 0..255");
      uint8_t c = uint8_t(w[1][0]);
      if (value_of[c] >= 0)
        return fail("duplicate key " + shown(w[1][0]) + " (first given at line " +
                    std::to_string(key_line[c]) + ")");
      value_of[c] = *v;
      key_line[c] = line_no;
    } else if (w[0] == "rows" && w.size() == 1) {
      if (!size_line) return fail("'rows' before the size line");
      in_rows = true;
    } else {
      return fail("unknown line '" + shown_text(line.substr(first)) + "', expected size, key or rows");
    }
  }

  if (!size_line) return fail("no size line");
  if (!in_rows) return fail("no 'rows' line");
  if (rows < height)
    return fail(std::to_string(rows) + " rows, expected " + std::to_string(height));

  // Each row was checked against the width and their number against the height, so pixels holds
  // exactly width * height bytes, 1024 for 32 x 32. Any earlier return leaves out untouched.
  out.width = width;
  out.height = height;
  out.pixels = std::move(pixels);
  return true;
}

bool read_picture_source(const std::string& path, PictureSource& out, std::string& error,
                         PictureUse use) {
  std::FILE* f = std::fopen(path.c_str(), "rb");
  std::string text;
  bool ok = f != nullptr;
  if (f) {
    char buf[4096];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) text.append(buf, n);
    // The read loop stops alike at the end of the file and on an error; only ferror tells them
    // apart, and it must be asked before the file is closed.
    ok = !std::ferror(f);
    std::fclose(f);
  }
  if (!ok) {
    error = shown_text(path, 200) + ": cannot be read: " + std::strerror(errno);
    return false;
  }
  return parse_picture_source(text, path, out, error, use);
}

bool picture_to_source(const PictureSource& picture, const std::string& description,
                       std::string& text, std::string& error) {
  // The use is left at its default, game, so a 16 x 16 icon is refused here.
  if (!picture_size_allowed(picture.width, picture.height) ||
      picture.pixels.size() != size_t(picture.width) * size_t(picture.height)) {
    error = "not a picture size: " + std::to_string(picture.width) + " x " +
            std::to_string(picture.height) + " with " + std::to_string(picture.pixels.size()) +
            " bytes";
    return false;
  }
  std::array<bool, 256> used{};
  for (uint8_t v : picture.pixels) used[v] = true;

  // The usual characters for the values with a meaning of their own, then the rest in turn.
  std::array<char, 256> char_of{};
  std::array<bool, 128> taken{};
  // These characters are reserved only when their value occurs; otherwise they stay free for other
  // values.
  const std::pair<int, char> fixed[] = {{255, '.'}, {0, 'K'}, {254, 'o'}, {247, '*'}};
  for (auto [v, c] : fixed)
    if (used[v]) {
      char_of[v] = c;
      taken[uint8_t(c)] = true;
    }
  const std::string pool =
      "abcdefghijklmnpqrstuvwxyzABCDEFGHIJLMNOPQRSTUVWXYZ0123456789"
      "#$%&+-=@^~!?:/|\\<>()[]{}_,\"'`";
  std::vector<char> free_chars;
  for (char c : pool)
    if (!taken[uint8_t(c)]) free_chars.push_back(c);
  // Adds the allowed characters the pool lacks, such as an unreserved 'K'. With those reserved
  // above, 93 distinct values can be written at most.
  for (char c = '!'; c <= '~'; ++c)
    if (key_character_allowed(c) && !taken[uint8_t(c)] &&
        std::find(free_chars.begin(), free_chars.end(), c) == free_chars.end())
      free_chars.push_back(c);
  size_t next = 0;
  // Goes upwards through the values, so equal pictures give equal legends: with 0, 5 and 255 in
  // use, 0 keeps 'K', 255 keeps '.', and 5 gets 'a'. A zero in char_of means not yet assigned.
  for (int v = 0; v < 256; ++v) {
    if (!used[v] || char_of[v]) continue;
    if (next == free_chars.size()) {
      error = "too many distinct values for the legend characters";
      return false;
    }
    char_of[v] = free_chars[next++];
  }

  std::string s;
  std::istringstream desc(description);
  // Marking every line of the description keeps a multi-line one from being parsed as source.
  for (std::string line; std::getline(desc, line);) s += "; " + line + "\n";
  s += "size " + std::to_string(picture.width) + " " + std::to_string(picture.height) + "\n";
  for (int v = 0; v < 256; ++v)
    if (used[v]) s += std::string("key ") + char_of[v] + " " + std::to_string(v) + "\n";
  s += "rows\n";
  for (int y = 0; y < picture.height; ++y) {
    for (int x = 0; x < picture.width; ++x) s += char_of[picture.pixels[size_t(y) * picture.width + x]];
    s += "\n";
  }
  text = std::move(s);
  return true;
}

}  // namespace vonde
