#include "qt_toolkit/qt_image.h"

#include <QPixmap>

#include "images/embedded_assets.h"
#include "images/png_image.h"

namespace qt_toolkit {

std::optional<QImage> DecodeAssetImage(std::string_view asset) {
  images::RgbaImage decoded;
  if (!images::DecodePng(images::EmbeddedAsset(asset), decoded)) return std::nullopt;
  return QImage(decoded.pixels.data(), decoded.width, decoded.height, decoded.width * 4,
                QImage::Format_RGBA8888)
      .copy();
}

QIcon ApplicationIcon() {
  QIcon icon;
  for (const char* name : {"app_16", "app_32", "app_48", "app_64", "app_128"}) {
    if (const std::optional<QImage> image = DecodeAssetImage(name)) {
      icon.addPixmap(QPixmap::fromImage(*image));
    }
  }
  return icon;
}

}  // namespace qt_toolkit
