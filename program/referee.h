// The referee of an online room: the room's game run headless, taking the batches of events
// the server hands it only where the game listens to the seat that sent them.
//
// Input, one line each: the room's recording header (as header_text writes it, up to its
// "events" line), then for every batch "batch SEAT UPTO N" and its N event lines. Output,
// flushed line by line:
//   ok UPTO LISTEN        the batch is taken; LISTEN is the seat the game listens to after UPTO
//   no REASON             refused; the game stays as it was before the batch
//   listen SEAT STEP      the game came to listen to SEAT at STEP by itself (a computer's turn)
//   turn T, round R HASH  the game's marks, as its recording has them
//   line TEXT             each line of the game's own recording (events of every seat, the
//                         computers' too, and the marks), for a room file that replays whole
//   over STATUS HASH      the game ended (then every batch is refused)
#pragma once

#include <istream>
#include <ostream>

#include "core/options.h"

namespace vonde {

// Returns 0 at the end of the input, 2 when the header is not one this game can play.
int run_referee(std::istream& in, std::ostream& out, const LaunchOptions& here);

}  // namespace vonde
