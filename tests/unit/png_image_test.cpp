#include <gtest/gtest.h>

#include <span>
#include <vector>

#include "images/embedded_assets.h"
#include "images/png_image.h"

namespace {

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

}  // namespace
