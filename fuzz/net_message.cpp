// The online messages' codec: any text either decodes to a message that encodes and decodes
// back the same, or is refused with a fault; never a crash, whatever a peer sends.
#include <cstdint>
#include <string>

#include "fuzz/fuzz_support.h"
#include "net/message.h"

using namespace vonde;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  net::Decoded d = net::decode(text);
  if (d.fault != net::Fault::NONE) {
    fuzz::require(*net::fault_text(d.fault) != '\0', "a fault has a reason to tell");
    return 0;
  }
  const std::string written = net::encode(d.message);
  net::Decoded again = net::decode(written, net::MAX_SERVER_MESSAGE_BYTES);
  fuzz::require(again.fault == net::Fault::NONE, "a written message reads", written);
  fuzz::require(again.message.index() == d.message.index(), "the type survives", written);
  fuzz::require(net::encode(again.message) == written, "a message reads back as it was written", written);
  return 0;
}
