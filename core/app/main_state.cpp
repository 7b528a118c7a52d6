/*
 * Sets up and resets the shared panel record and looks up the selected device in it. Construction
 * and later resets run the same function, so both arrive at the same values for the fields it
 * covers.
 */
#include "app/main_state.h"

namespace kv {

MultiviewRecord initial_multiview_record() {
    MultiviewRecord record{};
    record[70] = 1;
    record[71] = 1;
    return record;
}

MainState::MainState() {
    // Fields the reset skips keep their member initialisers; the UMD texts are empty until
    // reset_umd_strings runs.
    reset_main_state(*this);
}

void reset_main_state(MainState& s) {
    s.m_eState = kModeNetwork;
    // Destroys the socket the record owns, so raw pointers to it must not be used afterwards.
    s.m_udpSockfd.reset();
    s.m_device_addr = {};
    s.m_device_index = -1;
    s.m_device_list = {};
    s.m_all_16_view_page_data = initial_multiview_record();
    s.m_preview_window = {};
    s.m_preview_meter = {};
    s.m_preview_meter_on = 0;
    s.m_preview_umd = {};
    s.m_preview_umd_on = 0;
    s.m_preview_resolution = {};
    s.m_preview_resolution_on = 0;
    s.m_preview_umd_rgb = {};
    s.m_preview_resolution_rgb = {};
    s.m_window_source = {};
    s.m_cur_window_index = 0;
    s.m_eMatrixState = 0;
    s.m_matrix_input = 0;
    s.m_matrix_applied = {};
    s.m_matrix_pending = {};
    s.m_function_btn_index = 0;
    s.m_matrix_lock = 0;
    s.m_serial_device_type = 0;
    s.m_serial_device_name.clear();
    s.m_serial_device = {};
    s.m_device_list_source = DeviceListSource::Network;
    s.m_found_count = 0;
    s.m_serial_rx_buffer = {};
    s.m_serial_rx_count = 0;
    s.m_read_back_done = 0;
    s.m_matrix_status = {};
}

void reset_umd_strings(MainState& state) {
    for (auto& text : state.m_umd_string) {
        text = u" ";
    }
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
