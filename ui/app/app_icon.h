#pragma once

#include <QIcon>

namespace kv::ui {

// The program's icon, drawn once.
QIcon app_icon();

}  // namespace kv::ui
