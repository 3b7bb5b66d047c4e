// The flying move of a creature that can fly.
#pragma once

namespace vonde {

// Lets the player pick a square within the moves left, flies there and lands, attacks from
// the air or hacks at trees and mirkwoods. Called with the view centred on the flyer. Returns 0.
int flyto();

}  // namespace vonde
