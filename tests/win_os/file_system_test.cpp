// The folder side of os/file_access.h on Windows: the environment, what a path names,
// whether it is a root, and making folders.
#include "os/file_access.h"

#include <string>

#include "tests/win_os/win_test_support.h"

namespace win_os_test {
namespace {

using FileSystem = TempFolderTest;

TEST(Environment, SetEmptyAndMissingAreToldApart) {
  {
    // Longer than the first buffer the value is read into.
    const ScopedVariable set("WIN_OS_TEST_VALUE", std::string(300, 'x'));
    EXPECT_EQ(os::EnvironmentValue("WIN_OS_TEST_VALUE"), std::string(300, 'x'));
  }
  EXPECT_EQ(os::EnvironmentValue("WIN_OS_TEST_VALUE"), std::nullopt);
  // An empty value cannot be set through the C runtime, only through the system.
  ASSERT_TRUE(SetEnvironmentVariableA("WIN_OS_TEST_VALUE", ""));
  EXPECT_EQ(os::EnvironmentValue("WIN_OS_TEST_VALUE"), std::string());
  SetEnvironmentVariableA("WIN_OS_TEST_VALUE", nullptr);
}

TEST_F(FileSystem, QueryPathTellsFoldersFilesAndNothing) {
  ASSERT_TRUE(WriteBytes(Path("datei"), "x"));
  EXPECT_EQ(os::QueryPath(m_folder), os::PathKind::Folder);
  EXPECT_EQ(os::QueryPath(m_folder + "\\"), os::PathKind::Folder);
  EXPECT_EQ(os::QueryPath(Path("datei")), os::PathKind::Other);
  EXPECT_EQ(os::QueryPath(Path("fehlt")), os::PathKind::Missing);
  EXPECT_EQ(os::QueryPath(Path("fehlt\\auch")), os::PathKind::Missing);
  EXPECT_EQ(os::QueryPath(Path("datei\\darunter")), os::PathKind::Missing);
}

TEST_F(FileSystem, CreateFolderWithParentsMakesEachMissingLevel) {
  const std::string deep = Path("a\\b/c\\\\d");
  EXPECT_TRUE(os::CreateFolderWithParents(deep, 0700));
  EXPECT_EQ(os::QueryPath(Path("a\\b\\c\\d")), os::PathKind::Folder);
  EXPECT_TRUE(os::CreateFolderWithParents(deep, 0700)) << "existing levels are fine";
  EXPECT_TRUE(os::CreateFolderWithParents(Path("a\\e\\"), 0700));
  EXPECT_EQ(os::QueryPath(Path("a\\e")), os::PathKind::Folder);

  ASSERT_TRUE(WriteBytes(Path("datei"), "x"));
  EXPECT_FALSE(os::CreateFolderWithParents(Path("datei\\f"), 0700));
  EXPECT_FALSE(os::CreateFolderWithParents("relativ\\ordner", 0700));
  EXPECT_FALSE(os::CreateFolderWithParents("\\ohne\\laufwerk", 0700));
  EXPECT_EQ(os::QueryPath("relativ"), os::PathKind::Missing);

  EXPECT_TRUE(os::CreateFolder(Path("g"), 0));
  EXPECT_FALSE(os::CreateFolder(Path("g"), 0));
  EXPECT_FALSE(os::CreateFolder(Path("h\\i"), 0)) << "only the last level is made";
}

TEST_F(FileSystem, RootsUnderAnySpelling) {
  struct Row {
    std::string path;
    bool root;
  };
  const Row rows[] = {
      {"C:\\", true},
      {"c:/", true},
      {"C:\\\\", true},
      {"C:\\windows\\..", true},
      {"C:\\windows\\..\\.", true},
      {"Z:\\", true},
      {"\\\\?\\C:\\", true},
      {"\\\\server\\share", true},
      {"\\\\server\\share\\", true},
      {"//server/share/", true},
      {"\\\\?\\" "UNC\\server\\share\\", true},
      {"C:\\windows", false},
      {m_folder, false},
      {m_folder + "\\..", false},
      {Path("fehlt"), false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.path);
    EXPECT_EQ(os::IsFilesystemRoot(row.path), row.root);
  }
}

TEST_F(FileSystem, ALinkToARootIsARoot) {
  const std::string link = Path("zur-wurzel");
  // Wine 8 reports success and makes nothing.
  if (!CreateSymbolicLinkA(link.c_str(), "C:\\", SYMBOLIC_LINK_FLAG_DIRECTORY) ||
      os::QueryPath(link) != os::PathKind::Folder) {
    GTEST_SKIP() << "no folder links here";
  }
  EXPECT_TRUE(os::IsFilesystemRoot(link));
  EXPECT_FALSE(os::IsFilesystemRoot(m_folder));
}

}  // namespace
}  // namespace win_os_test
