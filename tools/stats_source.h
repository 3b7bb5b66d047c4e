// The readable source of "stats.dat": one line per creature kind, turned by the build into
// the 26 records of 13 bytes the game reads.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace vonde {

constexpr int STATS_KINDS = 26;
constexpr int STATS_FIELDS = 13;

// Parses the text of a source. `file_name` only labels the messages. On success `bytes` holds
// the 338 bytes of the file; on an error returns false with "FILE:LINE: what is wrong".
bool parse_stats_source(const std::string& text, const std::string& file_name,
                        std::vector<uint8_t>& bytes, std::string& error);

}  // namespace vonde
