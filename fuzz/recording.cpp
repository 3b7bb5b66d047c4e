// The recording reader: any text gives a recording that writes itself back the same way, or an
// error with its line.
#include <cstdint>
#include <sstream>
#include <string>

#include "fuzz/fuzz_support.h"
#include "platform/recording.h"

using namespace vonde;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  std::istringstream in(text);
  Recording r;
  std::string error;
  if (!parse_recording(in, "r.txt", r, error)) {
    fuzz::require_error_line(error, "r.txt");
    return 0;
  }
  uint64_t step = 0;
  for (const RecordedLine& l : r.lines) {
    fuzz::require(l.step >= step, "steps never go down");
    step = l.step;
    if (l.kind == RecordedLine::EVENT && l.event.kind == InputEvent::PRESS)
      fuzz::require(l.event.code == 0 || l.event.code == 1, "a press is of the left or right button");
  }
  // Written back and read again, it is the same recording.
  const std::string written = recording_text(r);
  std::istringstream again(written);
  Recording r2;
  fuzz::require(parse_recording(again, "w.txt", r2, error), "a written recording reads", error);
  fuzz::require(recording_text(r2) == written, "a recording reads back as it was written", written);
  fuzz::require(r2.lines.size() == r.lines.size() && r2.header.options == r.header.options &&
                    r2.header.args == r.header.args && r2.header.seed == r.header.seed,
                "the header and the lines survive");
  return 0;
}
