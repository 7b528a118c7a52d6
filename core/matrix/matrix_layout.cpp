/*
 * Computes the rectangles of the matrix page and its function panel for a given DPI. Positions are
 * design coordinates scaled separately across and down, while keys and buttons keep a fixed size
 * in pixels; the panel area is the exception, as its width and height scale too.
 */
#include "matrix/matrix_layout.h"

namespace kv {
namespace {

constexpr int kKeyWidth = 60;
constexpr int kKeyHeight = 65;
constexpr int kFirstKeyX = 80;
constexpr int kKeyPitch = 68;
constexpr int kInputRowY = 105;
constexpr int kOutputRowY = 255;
constexpr int kStatusRowY = 405;

constexpr int kWideButtonX = 200;
constexpr int kWideButtonWidth = 190;
constexpr int kSmallButtonWidth = 110;
constexpr int kSmallButtonHeight = 45;

}  // namespace

MatrixPageLayout matrix_page_layout(int dpi_x, int dpi_y) {
    const auto sx = [dpi_x](int v) { return scale_design(v, dpi_x); };
    const auto sy = [dpi_y](int v) { return scale_design(v, dpi_y); };
    MatrixPageLayout l;
    for (int k = 0; k < kMatrixPorts; ++k) {
        // The design position is summed before scaling (80, 148, 216 and so on), so rounding
        // errors do not add up from key to key.
        const int x = sx(kFirstKeyX + kKeyPitch * k);
        const auto i = static_cast<std::size_t>(k);
        l.input_keys[i] = {x, sy(kInputRowY), kKeyWidth, kKeyHeight};
        l.output_keys[i] = {x, sy(kOutputRowY), kKeyWidth, kKeyHeight};
        l.status_keys[i] = {x, sy(kStatusRowY), kKeyWidth, kKeyHeight};
    }
    l.panel_area = {sx(750), sy(105), sx(490), sy(420)};
    return l;
}

FunctionPanelLayout function_panel_layout(int dpi_x, int dpi_y) {
    const auto sx = [dpi_x](int v) { return scale_design(v, dpi_x); };
    const auto sy = [dpi_y](int v) { return scale_design(v, dpi_y); };
    // The right edge of the wide buttons, computed before truncating.
    const int wide_right = static_cast<int>(kWideButtonX * dpi_x / 96.0 + kWideButtonWidth);
    FunctionPanelLayout l;
    l.one_to_all = {sx(kWideButtonX), sy(120), kWideButtonWidth, 39};
    l.one_to_one = {sx(kWideButtonX), sy(195), kWideButtonWidth, 37};
    // Placed from the right so that it ends flush with the wide buttons: at 120 DPI their edge is
    // 250 + 190 = 440, which puts this button at x = 330.
    l.lock = {wide_right - kSmallButtonWidth, sy(280), kSmallButtonWidth, kSmallButtonHeight};
    l.apply = {sx(100), sy(280), kSmallButtonWidth, kSmallButtonHeight};
    return l;
}

}  // namespace kv
