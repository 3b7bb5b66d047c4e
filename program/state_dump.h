// The game state as one JSON object, for the headless runner's dumps.
#pragma once

#include <string>

namespace vonde {

std::string state_json();
void register_state_dump();  // makes state_json the platform's state dumper

}  // namespace vonde
