// The per-round records of each army's strength and each player's trees.
#pragma once

namespace vonde {

// The histories hold the first 50 rounds. Rounds from the 51st on are not recorded at all:
// every column keeps the meaning of one round (the attack and tree columns are sums over a
// round, so writing later rounds over the last column would mix rounds). Everything that
// writes a history asks here for the column, and the charts draw at most these 50 columns.
// Returns the column for round `thisturn`, or -1 once the tables are full.
int history_column();

// Records the strength of every army and the trees of every player for round `thisturn`.
void getstrengths();

}  // namespace vonde
