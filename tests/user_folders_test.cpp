/*
 * Checks how the data, config, pictures and screenshot folders follow from environment variables,
 * the user-dirs.dirs file and what exists on disk. Variables reach the lookups through a function
 * built from a map, so a case never has to change the environment of the process. The base folder
 * cases compare text alone, while the other two tests build a scratch home folder and remove it at
 * their end.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>

#include "platform/user_folders.h"
#include "tests/test_support.h"

namespace vonde {
namespace {

namespace fs = std::filesystem;
using test::fresh_folder;
using test::write_file;

// An environment of our own: only the variables given are set.
Environment env_of(const std::map<std::string, std::string>& vars) {
  // The lambda keeps its own copy of the map because callers pass temporaries; the pointers it
  // returns point into that copy and must not outlive it.
  return [vars](const char* name) -> const char* {
    auto it = vars.find(name);
    // An unset variable gives null, which differs from one set to an empty string.
    return it == vars.end() ? nullptr : it->second.c_str();
  };
}

TEST(UserFolders, BaseFolders) {
  struct Case {
    const char* what;
    std::map<std::string, std::string> vars;
    std::string data, config;
  };
  // The empty XDG_CONFIG_HOME in the third row is treated like the relative "d": both fall back to
  // the folder under HOME.
  const Case cases[] = {
      {"defaults under the home folder", {{"HOME", "/h"}}, "/h/.local/share", "/h/.config"},
      {"the variables win",
       {{"HOME", "/h"}, {"XDG_DATA_HOME", "/d"}, {"XDG_CONFIG_HOME", "/c"}}, "/d", "/c"},
      {"relative values are ignored",
       {{"HOME", "/h"}, {"XDG_DATA_HOME", "d"}, {"XDG_CONFIG_HOME", ""}}, "/h/.local/share",
       "/h/.config"},
      {"no home: nowhere", {}, "", ""},
      {"a relative home: nowhere", {{"HOME", "h"}}, "", ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(data_home(env_of(c.vars)), c.data) << c.what;
    EXPECT_EQ(config_home(env_of(c.vars)), c.config) << c.what;
  }
}

TEST(UserFolders, PicturesFolder) {
  const fs::path home = fresh_folder("pictures");
  fs::create_directories(home / "Pictures");
  fs::create_directories(home / "Bilder");
  // Kept apart from ~/.config, which the loop below deletes before each case.
  fs::create_directories(home / "other/.config");
  const std::string h = home.string();
  struct Case {
    const char* what;
    std::string user_dirs;  // the line(s) of ~/.config/user-dirs.dirs; none when empty
    std::map<std::string, std::string> vars;
    std::string expected;
  };
  // Pictures and Bilder both exist, so the expected path shows which source won. The second row
  // also has a comment line, leading spaces and a CRLF ending, none of which may end up in the
  // result.
  const Case cases[] = {
      {"named in user-dirs.dirs", "XDG_PICTURES_DIR=\"$HOME/Pictures\"\n", {}, h + "/Pictures"},
      {"an absolute line, the last one wins",
       "# written by xdg-user-dirs-update\nXDG_PICTURES_DIR=\"$HOME/Pictures\"\n"
       "  XDG_PICTURES_DIR=\"" + h + "/Bilder\"\r\n",
       {}, h + "/Bilder"},
      {"the variable wins over the file", "XDG_PICTURES_DIR=\"$HOME/Pictures\"\n",
       {{"XDG_PICTURES_DIR", h + "/Bilder"}}, h + "/Bilder"},
      {"a relative variable is ignored", "XDG_PICTURES_DIR=\"$HOME/Pictures\"\n",
       {{"XDG_PICTURES_DIR", "Bilder"}}, h + "/Pictures"},
      {"the home folder itself means none", "XDG_PICTURES_DIR=\"$HOME/\"\n", {}, ""},
      {"a folder that does not exist", "XDG_PICTURES_DIR=\"$HOME/Fotos\"\n", {}, ""},
      {"$HOME only as the whole first part", "XDG_PICTURES_DIR=\"$HOMEPictures\"\n", {}, ""},
      {"unquoted values are not read", "XDG_PICTURES_DIR=$HOME/Pictures\n", {}, ""},
      {"no file", "", {}, ""},
      {"the file under XDG_CONFIG_HOME", "",
       {{"XDG_CONFIG_HOME", h + "/other/.config"}}, h + "/Bilder"},
  };
  write_file(home / "other/.config/user-dirs.dirs", "XDG_PICTURES_DIR=\"$HOME/Bilder\"\n");
  for (const Case& c : cases) {
    // Without this, the file of the case before would still answer in the rows that write none.
    fs::remove_all(home / ".config");
    if (!c.user_dirs.empty()) {
      fs::create_directories(home / ".config");
      write_file(home / ".config/user-dirs.dirs", c.user_dirs);
    }
    std::map<std::string, std::string> vars = c.vars;
    vars["HOME"] = h;
    EXPECT_EQ(pictures_folder(env_of(vars)), c.expected) << c.what;
  }
  fs::remove_all(home);
}

TEST(UserFolders, ScreenshotFolderIsMadeInPictures) {
  const fs::path home = fresh_folder("shots");
  const std::string h = home.string();
  const Environment env = env_of({{"HOME", h}, {"XDG_PICTURES_DIR", h + "/Pictures"}});
  EXPECT_EQ(screenshot_folder(env), "") << "no pictures folder: the working folder";
  EXPECT_FALSE(fs::exists(home / "Pictures"));

  fs::create_directories(home / "Pictures");
  EXPECT_EQ(screenshot_folder(env), h + "/Pictures/vonde");
  EXPECT_TRUE(fs::is_directory(home / "Pictures/vonde"));
  EXPECT_EQ(screenshot_folder(env), h + "/Pictures/vonde") << "found again once made";

  // The folder has to go first, since a plain file cannot be written where a directory stands.
  fs::remove_all(home / "Pictures/vonde");
  write_file(home / "Pictures/vonde", "a file in the way");
  EXPECT_EQ(screenshot_folder(env), "");
  fs::remove_all(home);
}

}  // namespace
}  // namespace vonde
