// The creature statistics compiler: any text gives all 26 records or an error with its line.
#include <cstdint>
#include <string>
#include <vector>

#include "fuzz/fuzz_support.h"
#include "tools/stats_source.h"

using namespace vonde;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  std::vector<uint8_t> bytes;
  std::string error;
  if (!parse_stats_source(text, "s.txt", bytes, error)) {
    fuzz::require_error_line(error, "s.txt");
    fuzz::require(bytes.empty(), "a refused source gives no bytes");
    return 0;
  }
  fuzz::require(bytes.size() == size_t(STATS_KINDS) * STATS_FIELDS, "every kind has its values");
  return 0;
}
