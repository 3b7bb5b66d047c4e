// A self-signed certificate made for a test run by the openssl command, for the TLS tests.
#pragma once

#include <chrono>
#include <filesystem>
#include <string>

#include "platform/processes.h"

namespace vonde::test {

// FILE.pem and its key FILE.key in `dir`, for `name` (an address or a host name).
inline bool make_certificate(const std::filesystem::path& dir, const std::string& file, const std::string& name) {
  const bool ip = name.find_first_not_of("0123456789.") == std::string::npos;
  ProgramSetup make;
  make.args = {"openssl", "req", "-x509", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1", "-nodes",
               "-days", "2", "-keyout", (dir / (file + ".key")).string(), "-out", (dir / (file + ".pem")).string(),
               "-subj", "/CN=" + name, "-addext", std::string("subjectAltName=") + (ip ? "IP:" : "DNS:") + name};
  return run_program(make, std::chrono::seconds(60)) == 0;
}

}  // namespace vonde::test
