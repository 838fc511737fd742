#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "encoding/cp1252.h"
#include "images/embedded_assets.h"
#include "images/png_image.h"
#include "os/standard_streams.h"

namespace {

TEST(Cp1252, ConvertsToUtf8) {
  EXPECT_EQ(encoding::Cp1252ToUtf8("Lauf 1 : 2,00 ( \xB1 0,50 )"),
            "Lauf 1 : 2,00 ( \xC2\xB1 0,50 )");
  EXPECT_EQ(encoding::Cp1252ToUtf8("\x80\x9F\xE4\xFF"), "\xE2\x82\xAC\xC5\xB8\xC3\xA4\xC3\xBF");
  EXPECT_EQ(encoding::Cp1252ToUtf8(std::string_view("a\0b", 3)), std::string("a\0b", 3));
}

TEST(EmbeddedPictures, DecodeWithTheirSizesAndAlpha) {
  struct Row {
    const char* name;
    int width;
    int height;
    bool opaque;  // every pixel opaque, or transparent corners
  };
  const Row rows[] = {
      {"splash", 400, 225, true},     {"hint_icon", 48, 48, false},
      {"results_icon", 48, 48, false}, {"app_16", 16, 16, false},
      {"app_128", 128, 128, false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    images::RgbaImage image;
    ASSERT_TRUE(images::DecodePng(images::EmbeddedAsset(row.name), image));
    EXPECT_EQ(image.width, row.width);
    EXPECT_EQ(image.height, row.height);
    ASSERT_EQ(image.pixels.size(), static_cast<std::size_t>(row.width) * row.height * 4);
    if (row.opaque) {
      for (std::size_t i = 3; i < image.pixels.size(); i += 4) ASSERT_EQ(image.pixels[i], 255);
    } else {
      EXPECT_EQ(image.pixels[3], 0);                       // top-left corner
      EXPECT_EQ(image.pixels[image.pixels.size() - 1], 0);  // bottom-right corner
    }
  }
}

TEST(EmbeddedPictures, MalformedBytesAreRejected) {
  const std::span<const unsigned char> splash = images::EmbeddedAsset("splash");
  ASSERT_GT(splash.size(), 100u);
  std::vector<unsigned char> truncated(splash.begin(), splash.begin() + splash.size() / 2);
  std::vector<unsigned char> garbage(splash.begin(), splash.end());
  for (std::size_t i = 40; i < garbage.size(); i += 7) garbage[i] ^= 0x5A;
  const std::vector<unsigned char> notPng{'G', 'I', 'F', '8', '9', 'a', 0, 0, 0, 0};
  images::RgbaImage image;
  EXPECT_FALSE(images::DecodePng(truncated, image));
  EXPECT_FALSE(images::DecodePng(garbage, image));
  EXPECT_FALSE(images::DecodePng(notPng, image));
  EXPECT_FALSE(images::DecodePng({}, image));
  EXPECT_TRUE(images::EmbeddedAsset("no such picture").empty());
}

// Closed standard descriptors get /dev/null, so the next file opened (the X connection)
// takes a number of its own; open ones are left alone.
TEST(StandardStreams, ClosedOnesGetDevNull) {
  struct Row {
    const char* name;
    std::vector<int> closed;
  };
  const Row rows[] = {
      {"stdin", {0}}, {"stdout", {1}}, {"stderr", {2}}, {"all three", {0, 1, 2}},
      {"none", {}},
  };
  struct stat null {};
  ASSERT_EQ(::stat("/dev/null", &null), 0);
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    std::fflush(nullptr);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      // No gtest output here: stdout and stderr may be closed. The exit code says which
      // check failed.
      struct stat before[3] {};
      for (int fd = 0; fd <= 2; ++fd) ::fstat(fd, &before[fd]);
      for (const int fd : row.closed) ::close(fd);
      os::OpenClosedStandardStreams();
      for (int fd = 0; fd <= 2; ++fd) {
        const bool wasClosed = std::find(row.closed.begin(), row.closed.end(), fd) !=
                               row.closed.end();
        struct stat now {};
        if (::fstat(fd, &now) != 0) ::_exit(10 + fd);
        const int mode = ::fcntl(fd, F_GETFL) & O_ACCMODE;
        if (wasClosed && (now.st_rdev != null.st_rdev || !S_ISCHR(now.st_mode) ||
                          mode != (fd == 0 ? O_RDONLY : O_WRONLY))) {
          ::_exit(20 + fd);
        }
        if (!wasClosed && (now.st_dev != before[fd].st_dev || now.st_ino != before[fd].st_ino)) {
          ::_exit(30 + fd);
        }
      }
      const int next = ::open("/dev/null", O_RDONLY);
      ::_exit(next > 2 ? 0 : 40);
    }
    int status = -1;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "10+n: n closed; 20+n: not /dev/null in its mode; "
                                         "30+n: an open one was changed; 40: next file got 0-2";
  }
}

}  // namespace
