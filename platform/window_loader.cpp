// The window back end is loaded from its module only when a window is wanted: SDL and the
// many libraries it brings cost a headless game a fifth of its time.
#include <dlfcn.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include "platform/system.h"
#include "platform/window.h"

namespace vonde {

namespace {

// Beside the program (a build tree), or where the install put it seen from the program, so
// that a tree copied elsewhere still finds it; never from the current folder.
std::string module_path() {
  const std::string exe = program_file();
  if (!exe.empty()) {
    const std::string dir = exe.substr(0, exe.find_last_of('/'));
    for (const std::string& path : {dir + "/" VONDE_WINDOW_MODULE,
                                    dir + "/" VONDE_MODULE_FROM_BIN "/" VONDE_WINDOW_MODULE})
      if (access(path.c_str(), R_OK) == 0) return path;
  }
  return VONDE_INSTALL_MODULE_DIR "/" VONDE_WINDOW_MODULE;
}

}  // namespace

std::unique_ptr<Backend> make_window_backend(const WindowOptions& options) {
  const std::string path = module_path();
  // Never closed: the back end's code must stay until the program ends.
  void* module = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!module) {
    std::fprintf(stderr, "vonde: cannot load the window: %s\n", dlerror());
    return nullptr;
  }
  auto make = reinterpret_cast<WindowMaker>(dlsym(module, WINDOW_MAKER));
  if (!make) {
    std::fprintf(stderr, "vonde: cannot load the window: %s\n", dlerror());
    return nullptr;
  }
  return std::unique_ptr<Backend>(make(&options));
}

}  // namespace vonde
