// What the compilers share: how a compiled file is written, and what a broken source leaves.
#pragma once

#include <cstddef>
#include <cstdio>
#include <string>

namespace vonde {

// Writes `size` bytes to `path` beside it and renames them into place, so a half-written file
// never stands in for it. Gives the tool's exit status: 0, or 1 with the reason on stderr.
inline int write_compiled(const std::string& path, const void* data, size_t size) {
  const std::string tmp = path + ".part";
  std::FILE* f = std::fopen(tmp.c_str(), "wb");
  bool ok = f && std::fwrite(data, 1, size, f) == size;
  if (f && std::fclose(f) != 0) ok = false;
  if (!ok || std::rename(tmp.c_str(), path.c_str()) != 0) {
    std::fprintf(stderr, "%s: cannot be written\n", path.c_str());
    std::remove(tmp.c_str());
    return 1;
  }
  return 0;
}

// Reports a source that does not compile and removes the old output, so no stale file
// survives it. Gives the tool's exit status.
inline int reject_source(const std::string& path, const std::string& error) {
  std::fprintf(stderr, "%s\n", error.c_str());
  std::remove(path.c_str());
  return 1;
}

}  // namespace vonde
