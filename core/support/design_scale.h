#pragma once

#include <cstdint>

namespace kv {

// Design coordinates are given for 96 dpi: v x dpi / 96, computed in floating
// point and truncated toward zero.
inline int scale_design(int v, int dpi) {
    return static_cast<int>(static_cast<double>(v) * dpi / 96.0);
}

struct ControlPlace {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;

    friend bool operator==(const ControlPlace&, const ControlPlace&) = default;
};

// Where the main window and its controls go for a screen's dpi.
struct MainWindowLayout {
    ControlPlace window;
    ControlPlace max_button;
    ControlPlace min_button;
    ControlPlace close_button;
    ControlPlace status_text;
    ControlPlace device_list;
    ControlPlace scan_button;
    ControlPlace set_button;
    ControlPlace page_area;
    ControlPlace version_text;
};

MainWindowLayout main_window_layout(int dpi_x, int dpi_y);

}  // namespace kv
