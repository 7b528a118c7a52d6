#include "app/main_state.h"

namespace kv {

MainState::MainState() {
    // Fields the reset skips keep their member initialisers; the UMD texts are empty until
    // reset_umd_strings runs.
    reset_main_state(*this);
}

void reset_main_state(MainState& s) {
    s.m_eState = kModeNetwork;
    s.m_device_index = -1;
    s.m_device_list = {};
    const PreviewRect canvas = s.multiview_page.m_preview_rect;
    s.multiview_page = {};
    s.multiview_page.m_preview_rect = canvas;
    s.matrix_page = {};
    s.m_serial_device_type = 0;
    s.m_serial_device_name.clear();
    s.m_serial_device = {};
    s.m_device_list_source = DeviceListSource::Network;
    s.m_found_count = 0;
}

// The result points into the state itself, so a reset or new search changes what it shows.
const DeviceRecord* selected_device(const MainState& state) {
    const int index = state.m_device_index;
    if (index < 0) {
        return nullptr;
    }
    if (state.m_device_list_source == DeviceListSource::Serial) {
        // A serial search lists one device, so only index 0 is valid.
        return index == 0 ? &state.m_serial_device : nullptr;
    }
    if (static_cast<std::size_t>(index) >= state.m_device_list.size()) {
        return nullptr;
    }
    return &state.m_device_list[static_cast<std::size_t>(index)];
}

}  // namespace kv
