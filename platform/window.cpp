#include "platform/window.h"

namespace vonde {

std::unique_ptr<Backend> make_window_backend() { return nullptr; }

}  // namespace vonde
