#pragma once

#include <QImage>

#include "multiview/multiview_page_state.h"

namespace kv::ui {

// The whole preview canvas (kPreviewWidth x kPreviewHeight, RGB32) drawn from
// the page's preview. Drawn without antialiasing, so every pixel
// carries one of the preview's own colours.
QImage draw_preview(const MultiviewPageState& state);

}  // namespace kv::ui
