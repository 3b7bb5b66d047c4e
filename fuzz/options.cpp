// The command line: any words give options inside their ranges or a one-line error.
#include <cstdint>
#include <string>
#include <vector>

#include "core/options.h"
#include "fuzz/fuzz_support.h"

using namespace vonde;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // The words of the command line, split at NUL bytes as the system hands them over.
  std::vector<std::string> words{"vonde"};
  // An empty word between two NULs is kept: the bytes a, NUL, NUL, b give "vonde", "a", "" and
  // "b".
  std::string w;
  for (size_t i = 0; i < size && words.size() < 64; ++i) {
    if (data[i] == 0) {
      words.push_back(w);
      w.clear();
    } else {
      w += char(data[i]);
    }
  }
  // The last word needs no NUL after it; at 64 words the rest of the input is dropped.
  if (!w.empty() && words.size() < 64) words.push_back(w);
  // These pointers look into the strings of `words`, so `words` must not change from here on. The
  // closing null is not counted in the number passed to the parser.
  std::vector<const char*> argv;
  for (const std::string& s : words) argv.push_back(s.c_str());
  argv.push_back(nullptr);

  LaunchOptions o;
  std::string error;
  if (!parse_launch_options(int(words.size()), argv.data(), o, error)) {
    fuzz::require(!error.empty() && error.size() < 400, "a refusal says why, briefly", error);
    for (char c : error)
      fuzz::require(static_cast<unsigned char>(c) >= 32 && c != 127, "the error has no control bytes",
                    error);
    return 0;
  }
  // Zero players means no number was chosen, so the range is checked only for other values.
  if (o.players) fuzz::require(o.players >= 2 && o.players <= 4, "2 to 4 players");
  // One side set is enough to check both, so a width of 20 with a height of 0 stops the run.
  if (o.board_w || o.board_h)
    fuzz::require(o.board_w >= 10 && o.board_w <= 30 && o.board_h >= 10 && o.board_h <= 30,
                  "board sides 10 to 30");
  if (o.headless)
    fuzz::require((!o.script.empty() || !o.replay.empty()) && !o.out.empty(),
                  "headless has its input and its folder");
  if (!o.data_dir.empty()) fuzz::require(o.data_dir.find('\0') == std::string::npos, "a plain folder name");
  return 0;
}
