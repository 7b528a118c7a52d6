#pragma once

#include <array>

#include "protocol/matrix_texts.h"
#include "support/design_scale.h"

namespace kv {

// Where the matrix page's controls go for a screen's dpi: positions scaled, the
// keys keeping their 60 x 65 pixels; the panel area scaled in place and size.
struct MatrixPageLayout {
    std::array<ControlPlace, kMatrixPorts> input_keys;
    std::array<ControlPlace, kMatrixPorts> output_keys;
    std::array<ControlPlace, kMatrixPorts> status_keys;
    ControlPlace panel_area;
};

// The function panel's buttons, in panel coordinates: positions scaled, sizes
// those of their pictures. LOCK's right edge lines up with the two wide buttons.
struct FunctionPanelLayout {
    ControlPlace one_to_all;
    ControlPlace one_to_one;
    ControlPlace lock;
    ControlPlace apply;
};

MatrixPageLayout matrix_page_layout(int dpi_x, int dpi_y);
FunctionPanelLayout function_panel_layout(int dpi_x, int dpi_y);

}  // namespace kv
