#pragma once

#include <QString>

#include "encoding/cp1252_text.h"

namespace qt_toolkit {

// Code page 1252 text as a QString.
QString FromCp1252(encoding::Cp1252View text);

}  // namespace qt_toolkit
