/*
 * Turns environment variables into folder paths, with an empty string as the one sign of failure,
 * handed up from helper to caller. The lookups form a chain: the screenshot folder needs the
 * pictures folder, which may come from a settings file found through the config folder. No result
 * is kept, so each call reads the environment and the disk afresh. Only the screenshot lookup
 * changes the disk.
 */
#include "platform/user_folders.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <system_error>

namespace vonde {

namespace fs = std::filesystem;

namespace {

std::string variable(const Environment& env, const char* name) {
  const char* v = env(name);
  return v ? v : "";
}

std::string base_folder(const Environment& env, const char* name, const char* under_home) {
  std::string v = variable(env, name);
  if (!v.empty() && v[0] == '/') return v;
  std::string home = variable(env, "HOME");
  if (home.empty() || home[0] != '/') return "";
  return home + "/" + under_home;
}

// A value of user-dirs.dirs: "$HOME/rest" or "/absolute", in double quotes, with \ escapes.
std::string user_dirs_value(const std::string& quoted, const std::string& home) {
  if (quoted.size() < 2 || quoted.front() != '"' || quoted.back() != '"') return "";
  std::string v;
  for (size_t i = 1; i + 1 < quoted.size(); ++i) {
    // The bound keeps a backslash just before the closing quote as a plain character; skipping it
    // would take the quote into the value.
    if (quoted[i] == '\\' && i + 2 < quoted.size()) ++i;
    v += quoted[i];
  }
  // $HOME counts only as a whole first part: with home /home/ann, $HOME/Pics gives /home/ann/Pics,
  // while $HOMEPics falls through and is refused.
  if (v.rfind("$HOME", 0) == 0 && (v.size() == 5 || v[5] == '/')) return home + v.substr(5);
  return v[0] == '/' ? v : "";
}

std::string pictures_from_user_dirs(const Environment& env, const std::string& home) {
  const std::string config = config_home(env);
  if (config.empty()) return "";
  std::ifstream in(config + "/user-dirs.dirs");
  std::string found;
  for (std::string line; std::getline(in, line);) {
    const std::string key = "XDG_PICTURES_DIR=";
    size_t start = line.find_first_not_of(" \t");
    if (start == std::string::npos || line.compare(start, key.size(), key) != 0) continue;
    std::string value = line.substr(start + key.size());
    while (!value.empty() && (value.back() == ' ' || value.back() == '\t' || value.back() == '\r'))
      value.pop_back();
    found = user_dirs_value(value, home);  // the last line wins, as when the shell reads it
  }
  return found;
}

// Compares the folders themselves, not their spelling, so a trailing slash or a symbolic link
// still matches; an error counts as different.
bool same_folder(const std::string& a, const std::string& b) {
  std::error_code ec;
  return fs::equivalent(a, b, ec);
}

}  // namespace

const Environment& process_environment() {
  static const Environment env = [](const char* name) -> const char* { return std::getenv(name); };
  return env;
}

std::string data_home(const Environment& env) { return base_folder(env, "XDG_DATA_HOME", ".local/share"); }
std::string config_home(const Environment& env) { return base_folder(env, "XDG_CONFIG_HOME", ".config"); }

std::string pictures_folder(const Environment& env) {
  const std::string home = variable(env, "HOME");
  std::string dir = variable(env, "XDG_PICTURES_DIR");
  if (dir.empty() || dir[0] != '/') dir = pictures_from_user_dirs(env, home);
  std::error_code ec;
  if (dir.empty() || !fs::is_directory(dir, ec)) return "";
  if (!home.empty() && same_folder(dir, home)) return "";
  return dir;
}

std::string screenshot_folder(const Environment& env) {
  const std::string pictures = pictures_folder(env);
  if (pictures.empty()) return "";
  const std::string dir = pictures + "/vonde";
  std::error_code ec;
  // The result is ignored because it is also false when the folder already exists; the check below
  // decides.
  fs::create_directory(dir, ec);
  return fs::is_directory(dir, ec) ? dir : "";
}

}  // namespace vonde
