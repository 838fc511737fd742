// os::File on Windows: reading and writing at offsets, the sharing modes that stand in for
// the lock, the errno values of failed openings, and where an open file stands to its path.
#include "os/file_access.h"

#include <cerrno>
#include <string>

#include "settings/file_error_text.h"
#include "tests/win_os/win_test_support.h"
#include "win_os/system_errors.h"

namespace win_os_test {
namespace {

using namespace encoding::literals;

using os::File;

using FileAccess = TempFolderTest;

TEST_F(FileAccess, WritesReadsAndCutsAtOffsets) {
  const std::string path = Path("datei.ini");
  File file = File::CreateNew(path);
  ASSERT_TRUE(file.IsOpen()) << file.LastError();
  EXPECT_EQ(File::CreateNew(path).LastError(), EEXIST);
  EXPECT_TRUE(file.WriteAt(0, "abc"));
  EXPECT_TRUE(file.WriteAt(5, "xy"));  // the gap reads as zeros
  EXPECT_EQ(file.Length(), 7u);
  EXPECT_EQ(file.ReadAtMost(4), std::string("abc\0", 4));
  EXPECT_EQ(file.ReadAtMost(100), std::string("abc\0\0xy", 7));
  EXPECT_TRUE(file.Truncate(2));
  EXPECT_EQ(file.ReadAtMost(100), "ab");
  EXPECT_TRUE(file.Truncate(4));
  EXPECT_EQ(file.ReadAtMost(100), std::string("ab\0\0", 4));
  file.Close();
  EXPECT_FALSE(file.IsOpen());
  EXPECT_EQ(file.ReadAtMost(10), std::nullopt);
  EXPECT_FALSE(file.WriteAt(0, "a"));
  EXPECT_EQ(ReadBytes(path), std::string("ab\0\0", 4));
  EXPECT_TRUE(os::RemoveFile(path));
  EXPECT_FALSE(os::RemoveFile(path));
}

TEST_F(FileAccess, ReadAtMostStopsAtTheLimitOfALargeFile) {
  std::string bytes(200000, '\0');
  for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>(i * 7);
  ASSERT_TRUE(WriteBytes(Path("gross"), bytes));
  const File file = File::OpenReadOnly(Path("gross"));
  EXPECT_EQ(file.ReadAtMost(150001), bytes.substr(0, 150001));
  EXPECT_EQ(file.ReadAtMost(1 << 20), bytes);
  EXPECT_EQ(file.ReadAtMost(0), "");
}

TEST_F(FileAccess, CreateReadWriteOpensOrCreatesAndMovesOwnership) {
  ASSERT_TRUE(WriteBytes(Path("da"), "alt"));
  File existing = File::CreateReadWrite(Path("da"));
  EXPECT_EQ(existing.ReadAtMost(10), "alt");
  File made = File::CreateReadWrite(Path("neu"));
  ASSERT_TRUE(made.IsOpen());
  EXPECT_EQ(made.Length(), 0u);
  existing = std::move(made);  // closes "da", takes over "neu"
  EXPECT_FALSE(made.IsOpen());
  EXPECT_TRUE(existing.WriteAt(0, "x"));
  EXPECT_TRUE(File::OpenReadWrite(Path("da")).IsOpen()) << "the first handle was closed";
  EXPECT_EQ(File::OpenReadWrite(Path("neu")).LastError(), EBUSY) << "held by the moved File";
}

// While one opening holds the file, which others get in. Only one writer at a time; readers
// always, unless they would keep the writer from writing.
TEST_F(FileAccess, SharingKeepsASecondWriterOut) {
  enum Holder { kReadWrite, kReadOnly, kCreated, kOtherWriter };
  struct Row {
    const char* name;
    Holder holder;
    int readWrite;        // LastError of a second OpenReadWrite (0: opens)
    int readOnly;         // of OpenReadOnly
    int createReadWrite;  // of CreateReadWrite
  };
  const Row rows[] = {
      {"held for writing", kReadWrite, EBUSY, 0, EBUSY},
      {"held for reading", kReadOnly, 0, 0, 0},
      {"held since its creation", kCreated, EBUSY, 0, EBUSY},
      {"another program writes, sharing everything", kOtherWriter, EBUSY, 0, EBUSY},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const std::string path = Path("geteilt.ini");
    DeleteFileA(path.c_str());
    File held;
    HANDLE other = INVALID_HANDLE_VALUE;
    if (row.holder == kCreated) {
      held = File::CreateNew(path);
    } else {
      ASSERT_TRUE(WriteBytes(path, "HideTip = 0\r\n"));
      if (row.holder == kReadWrite) held = File::OpenReadWrite(path);
      if (row.holder == kReadOnly) held = File::OpenReadOnly(path);
      if (row.holder == kOtherWriter) {
        other = CreateFileA(path.c_str(), GENERIC_READ | GENERIC_WRITE,
                            FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                            OPEN_EXISTING, 0, nullptr);
        ASSERT_NE(other, INVALID_HANDLE_VALUE);
      }
    }
    ASSERT_TRUE(held.IsOpen() || other != INVALID_HANDLE_VALUE);
    EXPECT_EQ(File::OpenReadWrite(path).LastError(), row.readWrite);
    EXPECT_EQ(File::OpenReadOnly(path).LastError(), row.readOnly);
    EXPECT_EQ(File::CreateReadWrite(path).LastError(), row.createReadWrite);
    EXPECT_EQ(File::CreateNew(path).LastError(), EEXIST);
    const File reader = File::OpenReadOnly(path);
    EXPECT_TRUE(reader.ReadAtMost(100).has_value()) << "reading is always allowed";
    if (row.holder == kReadWrite || row.holder == kCreated) {
      // No other program gets write access in any way, and none can remove or replace it.
      const HANDLE writer = CreateFileA(path.c_str(), GENERIC_WRITE,
                                        FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                        nullptr, OPEN_EXISTING, 0, nullptr);
      EXPECT_EQ(writer, INVALID_HANDLE_VALUE);
      EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SHARING_VIOLATION));
      if (writer != INVALID_HANDLE_VALUE) CloseHandle(writer);
      EXPECT_FALSE(DeleteFileA(path.c_str()));
      EXPECT_EQ(held.TryLock(), File::LockResult::Locked);
    }
    held.Close();
    if (other != INVALID_HANDLE_VALUE) CloseHandle(other);
  }
  EXPECT_EQ(File().TryLock(), File::LockResult::Unsupported);
}

// What a failed opening leaves in LastError, and that nothing stays open.
TEST_F(FileAccess, FailedOpeningsGiveErrnoValues) {
  ASSERT_TRUE(CreateDirectoryA(Path("ordner").c_str(), nullptr));
  ASSERT_TRUE(WriteBytes(Path("nur-lesen.ini"), "HideTip = 1\r\n"));
  ASSERT_TRUE(SetFileAttributesA(Path("nur-lesen.ini").c_str(), FILE_ATTRIBUTE_READONLY));
  const std::string longName(300, 'n');
  enum Opening { kReadWrite, kReadOnly, kCreateNew, kCreateReadWrite };
  struct Row {
    const char* name;
    std::string path;
    Opening opening;
    int error;
  };
  const Row rows[] = {
      {"missing file", Path("fehlt.ini"), kReadWrite, ENOENT},
      {"missing folder on the way", Path("fehlt\\Kerbo.ini"), kReadOnly, ENOENT},
      {"creating in a missing folder", Path("fehlt\\Kerbo.ini"), kCreateReadWrite, ENOENT},
      {"a folder, for writing", Path("ordner"), kReadWrite, EISDIR},
      {"a folder, for reading", Path("ordner"), kReadOnly, EISDIR},
      {"a folder, created anew", Path("ordner"), kCreateNew, EEXIST},
      {"a folder, opened or created", Path("ordner"), kCreateReadWrite, EISDIR},
      {"a device", "NUL", kReadOnly, EINVAL},
      {"a name too long", Path(longName), kCreateReadWrite, ENAMETOOLONG},
      {"a name Windows refuses", Path("a?b"), kCreateNew, EILSEQ},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    File file;
    switch (row.opening) {
      case kReadWrite: file = File::OpenReadWrite(row.path); break;
      case kReadOnly: file = File::OpenReadOnly(row.path); break;
      case kCreateNew: file = File::CreateNew(row.path); break;
      case kCreateReadWrite: file = File::CreateReadWrite(row.path); break;
    }
    EXPECT_FALSE(file.IsOpen());
    EXPECT_EQ(file.LastError(), row.error) << settings::FileErrorText(file.LastError()).Bytes();
  }
  // Wine run by root opens a read-only file for writing all the same; Windows does not.
  if (ReadOnlyIsEnforced(Path("nur-lesen.ini"))) {
    EXPECT_EQ(File::OpenReadWrite(Path("nur-lesen.ini")).LastError(), EACCES);
  }
  EXPECT_EQ(File::OpenReadOnly(Path("nur-lesen.ini")).ReadAtMost(100), "HideTip = 1\r\n");
}

TEST(FileErrorText, NamesWhatTheSettingsFileMeets) {
  EXPECT_EQ(settings::FileErrorText(EBUSY),
            "die Datei wird gerade von einem anderen Programm benutzt"_cp1252);
  EXPECT_EQ(settings::FileErrorText(ENOSPC), "kein Platz mehr auf dem Datenträger"_cp1252);
  EXPECT_EQ(settings::FileErrorText(win_os::ErrnoFromSystemError(ERROR_HANDLE_DISK_FULL)),
            "kein Platz mehr auf dem Datenträger"_cp1252);
  EXPECT_EQ(settings::FileErrorText(win_os::ErrnoFromSystemError(ERROR_WRITE_PROTECT)),
            "der Datenträger ist schreibgeschützt"_cp1252);
  EXPECT_EQ(settings::FileErrorText(win_os::ErrnoFromSystemError(ERROR_LOCK_VIOLATION)),
            "die Datei ist von einem anderen Programm gesperrt"_cp1252);
  EXPECT_EQ(settings::FileErrorText(win_os::ErrnoFromSystemError(ERROR_INVALID_NAME)),
            "der Name ist ungültig"_cp1252);
  EXPECT_EQ(settings::FileErrorText(win_os::ErrnoFromSystemError(1234)),
            "Fehlercode 1234 des Betriebssystems"_cp1252);
  EXPECT_EQ(settings::FileErrorText(win_os::ErrnoFromSystemError(ERROR_SUCCESS)),
            "Systemfehler Nummer 0"_cp1252);
}

// Where the open file stands to its path: the same file, another one (replaced by an editor
// that saves under the same name), none (removed), or a path that cannot be looked at.
TEST_F(FileAccess, StateAtFollowsReplacementAndRemoval) {
  const std::string path = Path("Kerbo.ini");
  ASSERT_TRUE(WriteBytes(path, "HideTip = 0\r\n"));
  File reader = File::OpenReadOnly(path);
  ASSERT_TRUE(reader.IsOpen());
  EXPECT_EQ(reader.StateAt(path), File::PathState::Same);
  EXPECT_EQ(reader.StateAt(Path(".\\Kerbo.ini")), File::PathState::Same);
  EXPECT_EQ(reader.StateAt(Path("anders.ini")), File::PathState::Moved);

  // An editor's save: the old file renamed away, the new one renamed into its place.
  ASSERT_TRUE(WriteBytes(Path("neu.tmp"), "HideTip = 1\r\n"));
  ASSERT_TRUE(MoveFileA(path.c_str(), Path("Kerbo.bak").c_str()))
      << "a file open for reading only can be renamed: error " << GetLastError();
  EXPECT_EQ(reader.StateAt(path), File::PathState::Moved);
  ASSERT_TRUE(MoveFileA(Path("neu.tmp").c_str(), path.c_str()));
  EXPECT_EQ(reader.StateAt(path), File::PathState::Moved);
  EXPECT_EQ(reader.StateAt(Path("Kerbo.bak")), File::PathState::Same);
  EXPECT_EQ(reader.ReadAtMost(100), "HideTip = 0\r\n") << "the old file, still open";

  ASSERT_TRUE(DeleteFileA(path.c_str()));
  EXPECT_EQ(reader.StateAt(path), File::PathState::Moved) << "nothing there";
  reader.Close();

  ASSERT_TRUE(WriteBytes(path, "HideTip = 0\r\n"));
  const File writer = File::OpenReadWrite(path);
  ASSERT_TRUE(WriteBytes(Path("neu.tmp"), "HideTip = 1\r\n"));
  EXPECT_FALSE(MoveFileExA(Path("neu.tmp").c_str(), path.c_str(), MOVEFILE_REPLACE_EXISTING))
      << "a file open for writing is held in place";
  EXPECT_FALSE(MoveFileA(path.c_str(), Path("Kerbo.bak2").c_str()));
  EXPECT_EQ(writer.StateAt(path), File::PathState::Same);
  EXPECT_EQ(writer.StateAt(Path("a?b")), File::PathState::Unreachable);
  EXPECT_EQ(writer.LastError(), EILSEQ);
  EXPECT_EQ(File().StateAt(path), File::PathState::Moved);
}

}  // namespace
}  // namespace win_os_test
