#include "win_toolkit/app_icon.h"

#include <optional>

#include "images/embedded_assets.h"

namespace win_toolkit {
namespace {

constexpr int kIconResource = 1;

struct EmbeddedIcon {
  int side;
  const char* asset;
};
constexpr EmbeddedIcon kEmbeddedIcons[] = {
    {16, "app_16"}, {32, "app_32"}, {48, "app_48"}, {64, "app_64"}, {128, "app_128"}};

UniqueIcon ResourceIcon(int width, int height) {
  return UniqueIcon(static_cast<HICON>(LoadImageA(GetModuleHandleA(nullptr),
                                                  MAKEINTRESOURCEA(kIconResource), IMAGE_ICON,
                                                  width, height, LR_DEFAULTCOLOR)));
}

// The embedded picture at the smallest size that covers `side` (the largest one for a side
// beyond all of them), so that the icon is only ever scaled down.
UniqueIcon EmbeddedIconFor(const PictureDecoder& decoder, int side) {
  const EmbeddedIcon* chosen = &kEmbeddedIcons[std::size(kEmbeddedIcons) - 1];
  for (const EmbeddedIcon& icon : kEmbeddedIcons) {
    if (icon.side >= side) {
      chosen = &icon;
      break;
    }
  }
  const std::optional<Picture> picture = decoder.Decode(images::EmbeddedAsset(chosen->asset));
  return picture ? IconFromPicture(*picture) : UniqueIcon();
}

UniqueIcon IconOfSize(const PictureDecoder& decoder, int width, int height) {
  UniqueIcon icon = ResourceIcon(width, height);
  return icon ? std::move(icon) : EmbeddedIconFor(decoder, width);
}

}  // namespace

ApplicationIcons LoadApplicationIcons(const PictureDecoder& decoder) {
  ApplicationIcons icons;
  icons.bigIcon = IconOfSize(decoder, GetSystemMetrics(SM_CXICON), GetSystemMetrics(SM_CYICON));
  icons.smallIcon =
      IconOfSize(decoder, GetSystemMetrics(SM_CXSMICON), GetSystemMetrics(SM_CYSMICON));
  return icons;
}

}  // namespace win_toolkit
