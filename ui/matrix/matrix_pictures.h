#pragma once

#include "controls/skin_catalogue.h"

namespace kv::ui {

inline constexpr int kMatrixPageBackground = 229;
inline constexpr int kFunctionPanelBackground = 230;

// LOCK: grey while unlocked, green while locked.
constexpr int lock_picture(bool locked) {
    return locked ? 232 : 231;
}

// ONE TO ALL (1), ONE TO ONE (2), APPLY (3): grey, or green when highlighted.
constexpr int function_button_picture(int button, bool highlighted) {
    const int normal = button == 1 ? 239 : button == 2 ? 241 : 243;
    return highlighted ? normal + 1 : normal;
}

}  // namespace kv::ui
