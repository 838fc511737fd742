#pragma once

#include <optional>
#include <string_view>

#include <QIcon>
#include <QImage>

namespace qt_toolkit {

// The PNG picture compiled into the binary under `asset`, as an image of its own (RGBA);
// nothing when there is no such picture or it does not decode.
std::optional<QImage> DecodeAssetImage(std::string_view asset);

// The program's icon in all the sizes compiled in.
QIcon ApplicationIcon();

}  // namespace qt_toolkit
