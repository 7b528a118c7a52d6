#pragma once

#include <QImage>

#include "app/main_state.h"

namespace kv::ui {

// The whole preview canvas (kPreviewWidth x kPreviewHeight, RGB32) drawn from
// the preview members of `state`. Drawn without antialiasing, so every pixel
// carries one of the preview's own colours.
QImage draw_preview(const MainState& state);

}  // namespace kv::ui
