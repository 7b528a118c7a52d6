#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "app/panel_extras.h"
#include "devices/device_record.h"
#include "matrix/matrix_page_state.h"
#include "multiview/multiview_page_state.h"
#include "protocol/frame.h"
#include "state/input_names.h"

namespace kv {

struct PageRect {
    std::int32_t left = 0;
    std::int32_t top = 0;
    std::int32_t right = 0;
    std::int32_t bottom = 0;
};

// Which search filled the device list control: the network search lists the
// records of m_device_list; a serial search lists the one device on the line.
enum class DeviceListSource : std::uint8_t { Network, Serial };

// Connection modes of m_eState.
inline constexpr std::int32_t kModeSerial = 0;
inline constexpr std::int32_t kModeNetwork = 1;

// What the panel's window keeps beside its widgets: the device list and the
// selection, the connection mode, the pages' own state (the matrix page's
// clicks, the multiviewer page's preview), the IP settings last sent, the dpi,
// and the operator's additions. What the panel knows of a device is that
// device's session's (DeviceSession), and the links are the window's Links;
// neither is here. The window's own controls (its buttons, lists and texts, the
// pages and the Configure dialog) are widgets owned by their windows; they are
// named here only where they sit in the declaration order.
struct MainState {
    MainState();
    MainState(const MainState&) = delete;
    MainState& operator=(const MainState&) = delete;

    // [window: m_icon, m_page_area]
    PageRect m_page_rect;
    // [window: m_pSetConfigure]
    std::int32_t m_eState = kModeNetwork;
    // [window: m_min_btn, m_max_btn, m_close_btn, m_set_btn, m_scan_btn,
    //  m_device_combo, m_version_text, m_page]
    std::int8_t m_device_index = -1;
    DeviceList m_device_list{};
    // The multiviewer page's preview and the layout page's memory.
    MultiviewPageState multiview_page;
    IpSettings ip_settings{};
    // The matrix page's selection, edits, function button and LOCK.
    MatrixPageState matrix_page;
    // [matrix page: m_matrix_input_btn, m_matrix_output_btn, m_matrix_status_btn]
    // [Configure dialog: m_connect_btn, m_change_ip_btn]
    // [function panel: m_matrix_function_btn]
    std::uint8_t m_serial_device_type = 0;
    std::string m_serial_device_name;  // name bytes as received, one char per byte
    // The device a serial search found: no address, type and number 00 as the
    // serial frames carry them. Kept apart from the network's records so a
    // serial selection can never address a switcher found earlier on the LAN.
    DeviceRecord m_serial_device{};
    DeviceListSource m_device_list_source = DeviceListSource::Network;
    // Devices the last search listed (0: the list shows "No Device Found").
    std::int32_t m_found_count = 0;
    // [window: m_status_text]
    std::uint16_t m_dpi_x = 96;
    std::uint16_t m_dpi_y = 96;
    // [Configure dialog: m_mode_combo, m_dev_ip_ctrl, m_port_combo, m_baud_combo]
    // The operator's names for the selected switcher's inputs, as the panel keeps
    // them for that switcher; empty for a device nobody named. No reset clears them.
    InputNames m_input_names;

    // The operator's additions (verified takes, multiviewers on the LAN, device
    // health); reset_main_state leaves them alone.
    PanelExtras m_extras;
};

// The reset the window's construction performs. Leaves the IP settings and the
// dpi alone.
void reset_main_state(MainState& state);

// The selected device record, or none when nothing valid is selected.
const DeviceRecord* selected_device(const MainState& state);

}  // namespace kv
