// The players' own fighting statistics for the creature kinds: the optional "stats.dat".
#pragma once

namespace vonde {

constexpr int STATS_RECORD_BYTES = 13;  // one record a kind, kinds 1..26 in order

// Reads "stats.dat" from the data folder into `mondata` (kinds 1..26) and sets `mondata_read`.
// A missing file reads nothing; a short one leaves the fields it has no byte for as they were;
// bytes after the last record are ignored. Returns whether the file was there.
bool read_user_statistics();

}  // namespace vonde
