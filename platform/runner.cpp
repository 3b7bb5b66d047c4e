#include "platform/runner.h"

#include <cstdio>

namespace vonde {

int run_headless(const RunnerConfig&, const std::function<void()>&) {
  std::fprintf(stderr, "vonde: the headless runner is not built yet\n");
  return 1;
}

}  // namespace vonde
