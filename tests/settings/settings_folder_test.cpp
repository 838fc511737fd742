// The settings folder: where it is found, what is made and when.

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "settings/settings_file.h"
#include "settings/settings_folder.h"
#include "tests/settings/settings_support.h"

namespace settings_test {
namespace {

// Every entry below the test folder with its type, in a fixed order.
std::vector<std::pair<std::string, fs::file_type>> Tree(const std::string& folder) {
  std::vector<std::pair<std::string, fs::file_type>> tree;
  for (const auto& entry : fs::recursive_directory_iterator(folder)) {
    tree.emplace_back(entry.path(), entry.symlink_status().type());
  }
  std::sort(tree.begin(), tree.end());
  return tree;
}

}  // namespace

// With XDG_CONFIG_HOME at `base`, locating, reading and a write that is closed neither fail
// nor change anything below the test folder.
void SettingsFileTest::ExpectNothingMadeBelow(const std::string& base) {
  const auto before = Tree(m_folder);
  SetEnvironment("XDG_CONFIG_HOME", base);
  const std::string folder = settings::SettingsFolderPath();
  settings::MakeSettingsFolder(folder);
  EXPECT_EQ(folder, base + "/Zendravo/");
  EXPECT_EQ(RunSession(settings::SettingsFilePath(folder), {1}), kFallback);
  EXPECT_EQ(Tree(m_folder), before);
}

namespace {

// ---------------------------------------------------------------------------------------
// The settings folder

TEST_F(SettingsFileTest, FirstStartMakesTheFolderAndTheFileOnlyOnWrite) {
  const std::string base = Path("a/b/config");
  SetEnvironment("XDG_CONFIG_HOME", base);
  SetEnvironment("HOME", Path("home"));
  const std::string folder = settings::SettingsFolderPath();
  ASSERT_EQ(folder, base + "/Zendravo/");
  EXPECT_FALSE(fs::exists(Path("a"))) << "finding the folder makes nothing";
  settings::MakeSettingsFolder(folder);
  EXPECT_TRUE(fs::is_directory(folder));
  for (const char* created : {"a", "a/b", "a/b/config"}) {
    SCOPED_TRACE(created);
    EXPECT_EQ(fs::status(Path(created)).permissions() & fs::perms::all, fs::perms::owner_all);
  }
  EXPECT_FALSE(fs::exists(Path("home")));
  const std::string path = settings::SettingsFilePath(folder);
  EXPECT_EQ(path, folder + "Kerbo.ini");

  EXPECT_EQ(RunSession(path, {}), kFallback);
  EXPECT_FALSE(fs::exists(path));
  EXPECT_EQ(RunSession(path, {1}), kFallback);
  EXPECT_EQ(ReadBytes(path), "HideTip = 1\r\n");
  EXPECT_EQ(RunSession(path, {}), 1);
}

TEST_F(SettingsFileTest, FolderFromTheEnvironment) {
  struct Row {
    const char* name;
    std::optional<std::string> xdg;   // "@" stands for a fresh folder of the row
    std::optional<std::string> home;  // likewise
    std::string folder;               // expected; "" for none
    std::function<void(const std::string&)> prepare = nullptr;  // given the row's folder
  };
  const auto linkToRoot = [](const std::string& link) {
    return [link](const std::string& rowFolder) {
      fs::create_directories(fs::path(rowFolder + link).parent_path());
      fs::create_directory_symlink("/", rowFolder + link);
    };
  };
  // A folder that is never there, so that ".." after it leads to the root once it is made.
  const std::string missing = "/settings-file-test-missing-" + std::to_string(::getpid());
  const Row rows[] = {
      {"XDG_CONFIG_HOME wins", "@/xdg", "@/home", "@/xdg/Zendravo/"},
      {"trailing slashes dropped", "@/xdg//", "@/home", "@/xdg/Zendravo/"},
      {"relative XDG_CONFIG_HOME ignored", "xdg", "@/home", "@/home/.config/Zendravo/"},
      {"empty XDG_CONFIG_HOME ignored", "", "@/home", "@/home/.config/Zendravo/"},
      {"root as XDG_CONFIG_HOME ignored", "/", "@/home", "@/home/.config/Zendravo/"},
      {"no XDG_CONFIG_HOME", std::nullopt, "@/home/", "@/home/.config/Zendravo/"},
      {"no HOME", std::nullopt, std::nullopt, ""},
      {"HOME is the root", std::nullopt, "/", ""},
      {"HOME is the root twice", "", "//", ""},
      {"relative HOME", std::nullopt, "home", ""},
      {"empty HOME", std::nullopt, "", ""},
      // The root under other names: by device and inode.
      {"HOME /tmp/..", std::nullopt, "/tmp/..", ""},
      {"XDG_CONFIG_HOME /.", "/.", "@/home", "@/home/.config/Zendravo/"},
      {"XDG_CONFIG_HOME /tmp/../.", "/tmp/../.", std::nullopt, ""},
      {"HOME a symlink to the root", std::nullopt, "@/root-link", "", linkToRoot("/root-link")},
      {"HOME/.config a symlink to the root", std::nullopt, "@/home", "",
       linkToRoot("/home/.config")},
      {"Zendravo a symlink to the root", "@/xdg", std::nullopt, "",
       linkToRoot("/xdg/Zendravo")},
      {"HOME through a missing folder and ..", std::nullopt, missing + "/..", ""},
      {"XDG_CONFIG_HOME through a missing folder and ..", missing + "/..", "@/home",
       "@/home/.config/Zendravo/"},
      {"existing folder and .. is used", "@/work/..", std::nullopt, "@/work/../Zendravo/"},
  };
  const bool rootHadFolder = fs::exists("/Zendravo") || fs::exists("/.config/Zendravo");
  int number = 0;
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const std::string rowFolder = Path("row" + std::to_string(++number));
    const auto expand = [&rowFolder](const std::string& text) {
      return text.starts_with('@') ? rowFolder + text.substr(1) : text;
    };
    // An empty working folder shows that relative names are not created anywhere.
    const std::string work = rowFolder + "/work";
    fs::create_directories(work);
    fs::current_path(work);
    if (row.prepare) row.prepare(rowFolder);
    SetEnvironment("XDG_CONFIG_HOME", row.xdg ? std::optional(expand(*row.xdg)) : std::nullopt);
    SetEnvironment("HOME", row.home ? std::optional(expand(*row.home)) : std::nullopt);

    const std::string folder = settings::SettingsFolderPath();
    settings::MakeSettingsFolder(folder);
    EXPECT_EQ(folder, expand(row.folder));
    if (!folder.empty()) {
      EXPECT_TRUE(fs::is_directory(folder));
    }
    const std::string path = settings::SettingsFilePath(folder);
    EXPECT_EQ(path.empty(), folder.empty());
    EXPECT_EQ(RunSession(path, {1}), kFallback);
    if (!path.empty()) {
      EXPECT_EQ(ReadBytes(path), "HideTip = 1\r\n");
    }
    EXPECT_TRUE(fs::is_empty(work));
  }
  if (!rootHadFolder) {
    EXPECT_FALSE(fs::exists("/Zendravo"));
    EXPECT_FALSE(fs::exists("/.config/Zendravo"));
  }
  EXPECT_FALSE(fs::exists(missing));
  EXPECT_FALSE(fs::exists("/Kerbo.ini"));
}

TEST_F(SettingsFileTest, FolderThatCannotBeMadeLeavesEverythingAsItWas) {
  {
    SCOPED_TRACE("a file named Zendravo");
    fs::create_directory(Path("cfg"));
    WriteBytes(Path("cfg/Zendravo"), "not a folder");
    ExpectNothingMadeBelow(Path("cfg"));
    EXPECT_EQ(ReadBytes(Path("cfg/Zendravo")), "not a folder");
  }
  {
    SCOPED_TRACE("base below a regular file");
    WriteBytes(Path("file"), "x");
    ExpectNothingMadeBelow(Path("file/cfg"));
  }
}

TEST_F(SettingsFileTest, ParentWithoutWritePermission) {
  fs::create_directory(Path("locked"));
  ASSERT_EQ(::chmod(Path("locked").c_str(), 0500), 0);
  AsUserBoundByFileModes([&] { ExpectNothingMadeBelow(Path("locked/cfg")); });
}

}  // namespace
}  // namespace settings_test
