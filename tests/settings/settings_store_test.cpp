// Storing the settings file all or nothing: size limits, failed and interrupted rewrites.

#include <gtest/gtest.h>

#include <fcntl.h>
#include <linux/audit.h>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstddef>
#include <fstream>
#include <functional>
#include <optional>
#include <string>

#include "settings/settings_file.h"
#include "settings/settings_folder.h"
#include "tests/settings/settings_support.h"

namespace settings_test {
namespace {

// A file of `length` octets as the program writes it: "HideTip = <value>", then comment
// lines; rewritten with another value it keeps its length.
std::string WrittenFile(std::size_t length, int value) {
  std::string text = "HideTip = " + std::to_string(value) + "\r\n";
  while (text.size() < length) {
    const std::size_t room = length - text.size();
    std::size_t line = std::min<std::size_t>(room, 80);
    if (room - line > 0 && room - line < 4) line -= 4;  // a comment line takes 4 at least
    text += "; " + std::string(line - 4, 'x') + "\r\n";
  }
  return text;
}

#if defined(__SANITIZE_ADDRESS__)
#define SETTINGS_TEST_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define SETTINGS_TEST_ASAN 1
#endif
#endif

// Limits the address space of this (child) process to what it has now plus `extra`: an
// allocation beyond that fails. Not under AddressSanitizer, whose shadow alone is larger.
void LimitAddressSpace(std::size_t extra) {
#if !defined(SETTINGS_TEST_ASAN)
  std::ifstream status("/proc/self/status");
  std::string line;
  std::size_t kib = 0;
  while (std::getline(status, line)) {
    if (line.starts_with("VmSize:")) kib = std::stoul(line.substr(7));
  }
  ASSERT_GT(kib, 0u);
  const rlimit limit{kib * 1024 + extra, kib * 1024 + extra};
  ASSERT_EQ(::setrlimit(RLIMIT_AS, &limit), 0) << std::strerror(errno);
#else
  (void)extra;
#endif
}

// Files over the size limit are read as far as the limit, with bounded memory, and never
// written; a file at the limit is read whole and rewritten.
TEST_F(SettingsFileTest, SizeLimitTable) {
  constexpr std::size_t kLimit = settings::kMaxSettingsFileBytes;
  struct Row {
    const char* name;
    std::function<void(const std::string&)> make;
    std::int32_t read;
    std::optional<std::string> out;  // after a tick to 1; nothing: unchanged, not stored
  };
  const auto bytes = [](std::string text) {
    return [text](const std::string& path) { WriteBytes(path, text); };
  };
  const std::string over = WrittenFile(kLimit + 1, 0);
  const Row rows[] = {
      {"at the limit: read whole, rewritten", bytes(WrittenFile(kLimit, 0)), 0,
       WrittenFile(kLimit, 1)},
      {"one octet over: read, not rewritten", bytes(over), 0, std::nullopt},
      {"a key beyond the first 64 KiB is not seen", bytes(over + "HideTip = 1\r\n" + over),
       0, std::nullopt},
      {"4 GiB sparse file starting with HideTip = 1",
       [](const std::string& path) {
         WriteBytes(path, "HideTip = 1");
         ASSERT_EQ(::truncate(path.c_str(), off_t{4} << 30), 0) << std::strerror(errno);
       },
       1, std::nullopt},
      {"10 MB of lines \"a\"",
       [](const std::string& path) {
         std::string lines;
         for (int i = 0; i < 5'000'000; ++i) lines += "a\n";
         WriteBytes(path, lines);
       },
       kFallback, std::nullopt},
      {"a rewrite that would pass the limit is not made",
       [](const std::string& path) {
         std::string lines;
         for (std::size_t i = 0; i < kLimit / 4; ++i) lines += "a\n";  // "a = \r\n" each
         WriteBytes(path, lines);
       },
       kFallback, std::nullopt},
  };
  int number = 0;
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const std::string path = Path("size" + std::to_string(++number) + ".ini");
    row.make(path);
    const timespec old[2] = {{1000000000, 0}, {1000000000, 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), old, 0), 0);
    struct stat before {};
    ASSERT_EQ(::stat(path.c_str(), &before), 0);
    const std::string start = before.st_size < (16 << 20) ? *ReadBytes(path) : "";
    // The old reading took up to 160 times the file's size in memory.
    const int status = InChildProcess([&] {
      LimitAddressSpace(std::size_t{128} << 20);
      std::optional<std::string> failure;
      EXPECT_EQ(RunSession(path, {1}, &failure), row.read);
      EXPECT_EQ(failure.has_value(), !row.out.has_value()) << failure.value_or("");
      if (failure) {
        EXPECT_NE(failure->find("nicht gespeichert"), std::string::npos) << *failure;
      }
    });
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << DescribeStatus(status);
    struct stat after {};
    ASSERT_EQ(::stat(path.c_str(), &after), 0);
    EXPECT_EQ(after.st_ino, before.st_ino);
    if (row.out) {
      EXPECT_EQ(ReadBytes(path), row.out);
    } else {
      EXPECT_EQ(after.st_size, before.st_size);
      EXPECT_EQ(after.st_mtim.tv_sec, before.st_mtim.tv_sec) << "the file was written";
      if (!start.empty()) {
        EXPECT_EQ(ReadBytes(path), start);
      }
    }
    fs::remove(path);
  }
}

// A rewrite that cannot be stored whole (here a file size limit, as a full disk would do)
// leaves the old bytes, and a file made for it is removed again; one that fits is stored.
TEST_F(SettingsFileTest, RewriteIsAllOrNothing) {
  struct Row {
    const char* name;
    std::optional<std::string> in;  // nothing: no file
    std::size_t room;                // octets the file may grow beyond its old size
    std::optional<std::string> out;  // nothing: as before, not stored
  };
  std::string many = "; Einstellungen\r\n";
  for (int i = 0; i < 990; ++i) many += "a=b\r\n";
  many += "HideTip=0\r\n";
  const Row rows[] = {
      {"990 short lines, rewritten longer", many, 16, std::nullopt},
      {"no file", std::nullopt, 5, std::nullopt},
      {"UTF-8 mark, rewritten with its empty line", "\xEF\xBB\xBFHideTip=0", 1, std::nullopt},
      {"a shorter rewrite fits", "HideTip   =   0\r\n\r\n\r\n", 0, "HideTip = 1\r\n"},
      {"a longer rewrite within the limit", "HideTip=0", 4, "HideTip = 1\r\n"},
  };
  int number = 0;
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const std::string path = Path("limit" + std::to_string(++number) + ".ini");
    if (row.in) WriteBytes(path, *row.in);
    const std::size_t limit = (row.in ? row.in->size() : 0) + row.room;
    const int status = InChildProcess([&] {
      std::signal(SIGXFSZ, SIG_IGN);
      const rlimit fileSize{limit, limit};
      ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &fileSize), 0) << std::strerror(errno);
      std::optional<std::string> failure;
      RunSession(path, {1}, &failure);
      EXPECT_EQ(failure.has_value(), !row.out.has_value()) << failure.value_or("");
      if (failure) {
        EXPECT_NE(failure->find("nicht gespeichert"), std::string::npos) << *failure;
        EXPECT_NE(failure->find(path), std::string::npos) << *failure;
      }
    });
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << DescribeStatus(status);
    EXPECT_EQ(ReadBytes(path), row.out ? row.out : row.in);
  }
}

// A kill part way through a rewrite (a seccomp filter kills the process at one system
// call) leaves a file that reads as the old or as the new text, never as a mix: killed at
// the cut after the write, it already reads as the new text; killed after the space for a
// longer text was taken but before the text is written, it still reads as the old one.
TEST_F(SettingsFileTest, KilledPartWayTheFileReadsAsOldOrNewText) {
#if defined(__x86_64__) || defined(__aarch64__)
#if defined(__x86_64__)
  constexpr std::uint32_t kArch = AUDIT_ARCH_X86_64;
#else
  constexpr std::uint32_t kArch = AUDIT_ARCH_AARCH64;
#endif
  constexpr std::uint32_t kOffsetLow = offsetof(seccomp_data, args[3]);  // pwrite's offset
  struct Row {
    const char* name;
    std::vector<sock_filter> killAt;  // jumps to 0: go on; to 1: kill
    std::string before;
    std::string readsAs;
    std::int32_t hideTip;
  };
  const Row rows[] = {
      {"shorter text, killed at the cut",
       {BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, __NR_ftruncate, 1, 0)},
       "HideTip      =      0\r\n\r\n\r\n\r\nz=1\r\n; Ende des alten Textes\r\n",
       "HideTip = 1\r\nz = 1\r\n; Ende des alten Textes\r\n", 1},
      {"longer text, killed as it is written over the old one",
       {BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, __NR_pwrite64, 0, 4),
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, kOffsetLow),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, 0, 0, 2),
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, kOffsetLow + 4),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, 0, 1, 0)},
       "HideTip=0\r\nz=1\r\n; Ende des alten Textes\r\n",
       "HideTip=0\r\nz=1\r\n; Ende des alten Textes\r\n", 0},
  };
  int number = 0;
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const std::string path = Path("killed" + std::to_string(++number) + ".ini");
    WriteBytes(path, row.before);
    std::vector<sock_filter> filter = {
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, arch)),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, kArch, 1, 0),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr)),
    };
    filter.insert(filter.end(), row.killAt.begin(), row.killAt.end());
    filter.push_back(BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW));
    filter.push_back(BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_KILL_PROCESS));
    const int status = InChildProcess([&] {
      const sock_fprog program{static_cast<unsigned short>(filter.size()), filter.data()};
      if (::prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) != 0 ||
          ::prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &program) != 0) {
        ::_exit(77);
      }
      RunSession(path, {1});
      ADD_FAILURE() << "the rewrite never reached that call";
    });
    if (WIFEXITED(status) && WEXITSTATUS(status) == 77) GTEST_SKIP() << "no seccomp here";
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGSYS) << DescribeStatus(status);
    const std::optional<std::string> bytes = ReadBytes(path);
    ASSERT_TRUE(bytes);
    EXPECT_EQ(settings::ParseSettingsText(*bytes), settings::ParseSettingsText(row.readsAs))
        << *bytes;
    EXPECT_EQ(RunSession(path, {}), row.hideTip);
  }
#else
  GTEST_SKIP() << "the seccomp filter is written for x86-64 and AArch64";
#endif
}


// The ways a store can end at the file now at the path, each by what it says and by the
// files it leaves behind. `between` runs after the tick and before the settings are closed.
TEST_F(SettingsFileTest, StoreOutcomeTable) {
  struct Row {
    const char* name;
    std::function<std::string(const std::string& folder)> make;  // returns the settings path
    std::function<void(const std::string& path)> between;
    // What closing says (UTF-8); nothing: it stored the value.
    std::function<std::optional<std::string>(const std::string& path)> said;
    std::function<void(const std::string& folder, const std::string& path)> left;
  };
  const std::string notStored = "Die Einstellung wurde nicht gespeichert. ";
  const std::string grown = "HideTip = 0\r\n" + std::string(settings::kMaxSettingsFileBytes, '\n');
  const auto nothing = [](const std::string&) {};
  const Row rows[] = {
      {"a symlink to a missing file in an existing folder",
       [](const std::string& folder) {
         fs::create_symlink("target.ini", folder + "/Kerbo.ini");
         return folder + "/Kerbo.ini";
       },
       nothing, [](const std::string&) { return std::nullopt; },
       [](const std::string& folder, const std::string& path) {
         EXPECT_TRUE(fs::is_symlink(path));
         EXPECT_EQ(ReadBytes(folder + "/target.ini"), "HideTip = 1\r\n");
       }},
      {"a symlink to a missing file in a missing folder",
       [](const std::string& folder) {
         fs::create_symlink("gone/target.ini", folder + "/Kerbo.ini");
         return folder + "/Kerbo.ini";
       },
       nothing,
       [&](const std::string& path) {
         return notStored + "Die Datei " + path +
                " konnte nicht ge\xC3\xB6" "ffnet werden (der Ordner fehlt).";
       },
       [](const std::string& folder, const std::string& path) {
         EXPECT_TRUE(fs::is_symlink(path));
         EXPECT_FALSE(fs::exists(folder + "/gone"));
       }},
      {"no settings folder",
       [](const std::string&) {
         ::unsetenv("XDG_CONFIG_HOME");
         ::unsetenv("HOME");
         const std::string folder = settings::SettingsFolderPath();
         settings::MakeSettingsFolder(folder);
         return settings::SettingsFilePath(folder);
       },
       nothing,
       [&](const std::string&) {
         return notStored + "Es gibt keinen Einstellungsordner, weil weder XDG_CONFIG_HOME "
                            "noch HOME verwendbar ist.";
       },
       [](const std::string& folder, const std::string& path) {
         EXPECT_EQ(path, "");
         EXPECT_TRUE(fs::is_empty(folder));
       }},
      {"a file over 64 KiB, which is only read",
       [&](const std::string& folder) {
         WriteBytes(folder + "/Kerbo.ini", grown);
         return folder + "/Kerbo.ini";
       },
       nothing,
       [&](const std::string& path) {
         return notStored + "Die Datei " + path +
                " ist gr\xC3\xB6\xC3\x9F" "er als 64 KiB und wird deshalb nur gelesen.";
       },
       [&](const std::string&, const std::string& path) { EXPECT_EQ(ReadBytes(path), grown); }},
      // Read whole before the rewrite, and measured again before the write: either check stops it.
      {"a file that grew past 64 KiB while open",
       [](const std::string& folder) {
         WriteBytes(folder + "/Kerbo.ini", "HideTip = 0\r\n");
         return folder + "/Kerbo.ini";
       },
       [](const std::string& path) {
         std::ofstream out(path, std::ios::binary | std::ios::app);
         out << std::string(settings::kMaxSettingsFileBytes, '\n');
         ASSERT_TRUE(out.good());
       },
       [&](const std::string& path) {
         return notStored + "Die Datei " + path +
                " ist inzwischen gr\xC3\xB6\xC3\x9F" "er als 64 KiB und bleibt "
                "unver\xC3\xA4" "ndert.";
       },
       [&](const std::string&, const std::string& path) { EXPECT_EQ(ReadBytes(path), grown); }},
  };
  int number = 0;
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const std::string folder = Path("way" + std::to_string(++number));
    fs::create_directory(folder);
    const std::string path = row.make(folder);
    settings::SettingsFile userSettings(path);
    userSettings.WriteSettingInt(settings::kHideTipKey, 1);
    row.between(path);
    EXPECT_EQ(userSettings.CloseSettings(), row.said(path));
    row.left(folder, path);
  }
}

}  // namespace
}  // namespace settings_test
