/*
 * Computes the main window's control places from 96 dpi design coordinates, x scaled by the
 * horizontal dpi and y by the vertical.
 */
#include "support/design_scale.h"

namespace kv {

MainWindowLayout main_window_layout(int dpi_x, int dpi_y) {
    const auto sx = [dpi_x](int v) { return scale_design(v, dpi_x); };
    const auto sy = [dpi_y](int v) { return scale_design(v, dpi_y); };
    MainWindowLayout l;
    l.window = {0, 0, sx(1280), sy(720)};
    // The hidden restore button and the picture buttons keep their picture sizes.
    l.max_button = {1200, 0, 34, 35};
    l.min_button = {sx(1200), 0, sx(40), sy(35)};
    l.close_button = {sx(1240), 0, sx(40), sy(35)};
    l.status_text = {sx(30), sy(40), sx(140), sy(20)};
    l.device_list = {sx(75), sy(100), sx(320), 40};
    // Only the anchor scales; the 3 pixel lift and 140 pixel step are fixed, so at 144 dpi the
    // buttons start at 615 and 755.
    l.scan_button = {sx(410), sy(100) - 3, 135, 35};
    l.set_button = {sx(410) + 140, sy(100) - 3, 140, 35};
    l.page_area = {sx(20), sy(160), sx(1240), sy(540)};
    l.version_text = {sx(1200), sy(40), sx(80), sy(20)};
    return l;
}

}  // namespace kv
