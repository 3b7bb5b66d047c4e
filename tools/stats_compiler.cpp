// vonde_statc SOURCE.txt OUTPUT.dat: compiles the creature statistics source into "stats.dat".
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "tools/compiled_file.h"
#include "tools/stats_source.h"

// Exits with 2 on wrong usage and 1 when the source cannot be read; after that the helpers for
// compiled files supply the exit status. Parsing starts only once the whole text is in memory.
int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: vonde_statc SOURCE.txt OUTPUT.dat\n");
    return 2;
  }
  const std::string out_path = argv[2];
  std::string text, error;
  std::FILE* in = std::fopen(argv[1], "rb");
  if (!in) {
    std::fprintf(stderr, "%s: cannot be read: %s\n", argv[1], std::strerror(errno));
    return 1;
  }
  char buf[4096];
  size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, in)) > 0) text.append(buf, n);
  // Must be asked before fclose, as the stream may not be used afterwards; without it a broken
  // read would pass for a short source.
  const bool read_error = std::ferror(in);
  std::fclose(in);
  if (read_error) {
    std::fprintf(stderr, "%s: cannot be read: %s\n", argv[1], std::strerror(errno));
    return 1;
  }

  std::vector<uint8_t> bytes;
  if (!vonde::parse_stats_source(text, argv[1], bytes, error)) return vonde::reject_source(out_path, error);
  return vonde::write_compiled(out_path, bytes.data(), bytes.size());
}
