// What every fuzz target checks besides "no crash": a broken promise stops the run with the
// input that broke it, as a crash does.
#pragma once

#include <stdlib.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/system.h"

namespace vonde::fuzz {

inline void require(bool ok, const char* what, const std::string& detail = "") {
  if (ok) return;
  std::fprintf(stderr, "broken: %s\n%s\n", what, detail.substr(0, 400).c_str());
  std::abort();
}

// An error a player sees: "FILE:LINE: what", one line, short, nothing a terminal acts on.
inline void require_error_line(const std::string& error, const std::string& file) {
  require(error.rfind(file + ":", 0) == 0, "the error starts with the file's name", error);
  size_t i = file.size() + 1, digits = 0;
  while (i < error.size() && error[i] >= '0' && error[i] <= '9') ++i, ++digits;
  require(digits > 0 && error.compare(i, 2, ": ") == 0, "the error names a line", error);
  require(error.size() > i + 2, "the error says what is wrong", error);
  require(error.size() < 400, "the error is short", error);
  for (char c : error)
    require(static_cast<unsigned char>(c) >= 32 && c != 127, "the error has no control bytes", error);
}

// A fresh folder of the target's own for the files it writes, made the game's data folder.
inline std::string data_folder(const std::string& tag) {
  std::string tmpl = "/tmp/vonde_fuzz_" + tag + "_XXXXXX";
  const char* made = mkdtemp(tmpl.data());
  require(made != nullptr, "a folder for the target's files");
  set_data_dir(made);
  return made;
}

}  // namespace vonde::fuzz
