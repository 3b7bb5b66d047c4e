// The readable picture sources: a legend of characters standing for palette indices, then the
// rows. The build compiles them into the raw picture files the game reads.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace vonde {

// What a source is drawn for: the game's pictures, or the game's icon for the desktop.
enum class PictureUse { game, icon };

struct PictureSource {
  int width = 0;
  int height = 0;
  std::vector<uint8_t> pixels;  // width * height palette indices, row by row
};

// Parses the text of a source. `file_name` only labels the messages. On an error returns false
// and sets `error` to "FILE:LINE: what is wrong".
bool parse_picture_source(const std::string& text, const std::string& file_name, PictureSource& out,
                          std::string& error, PictureUse use = PictureUse::game);

// Reads and parses the file at `path`; a file that cannot be read is an error too.
bool read_picture_source(const std::string& path, PictureSource& out, std::string& error,
                         PictureUse use = PictureUse::game);

// Writes raw pixels back as a source with a generated legend. Fails (returns false) when the
// pixels need more distinct values than there are legend characters, or the size is not one a
// picture may have.
bool picture_to_source(const PictureSource& picture, const std::string& description,
                       std::string& text, std::string& error);

// Whether a picture may have this size: 32 x 32, or 64 x 64 for the death picture; an icon
// 16 x 16 or 32 x 32.
bool picture_size_allowed(int width, int height, PictureUse use = PictureUse::game);

}  // namespace vonde
