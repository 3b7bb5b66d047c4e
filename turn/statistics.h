// The per-round records of each army's strength and each player's trees.
#pragma once

namespace vonde {

// Records the strength of every army and the trees of every player for round `thisturn`.
void getstrengths();

}  // namespace vonde
