// vonde_statc SOURCE.txt OUTPUT.dat: compiles the creature statistics source into "stats.dat".
#include <cstdio>
#include <string>
#include <vector>

#include "tools/stats_source.h"

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: vonde_statc SOURCE.txt OUTPUT.dat\n");
    return 2;
  }
  const std::string out_path = argv[2];
  std::string text, error;
  std::FILE* in = std::fopen(argv[1], "rb");
  if (!in) {
    std::fprintf(stderr, "%s: cannot be read\n", argv[1]);
    return 1;
  }
  char buf[4096];
  size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, in)) > 0) text.append(buf, n);
  std::fclose(in);

  std::vector<uint8_t> bytes;
  if (!vonde::parse_stats_source(text, argv[1], bytes, error)) {
    std::fprintf(stderr, "%s\n", error.c_str());
    std::remove(out_path.c_str());  // no stale file survives a broken source
    return 1;
  }
  // Written beside the target and renamed, so a half-written file never stands in for it.
  const std::string tmp = out_path + ".part";
  std::FILE* f = std::fopen(tmp.c_str(), "wb");
  bool ok = f && std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
  if (f && std::fclose(f) != 0) ok = false;
  if (!ok || std::rename(tmp.c_str(), out_path.c_str()) != 0) {
    std::fprintf(stderr, "%s: cannot be written\n", out_path.c_str());
    std::remove(tmp.c_str());
    return 1;
  }
  return 0;
}
