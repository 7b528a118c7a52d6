#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>

#include "app/panel_extras.h"
#include "devices/device_record.h"
#include "session/serial_link.h"
#include "session/serial_rx.h"
#include "state/input_names.h"
#include "ports/datagram_socket.h"
#include "ports/ipv4_endpoint.h"
#include "protocol/frame.h"

namespace kv {

struct PageRect {
    std::int32_t left = 0;
    std::int32_t top = 0;
    std::int32_t right = 0;
    std::int32_t bottom = 0;
};

// Preview rectangles are left, top, width, height in canvas pixels.
struct PreviewRect {
    std::int32_t left = 0;
    std::int32_t top = 0;
    std::int32_t width = 0;
    std::int32_t height = 0;
};

struct PreviewWindow {
    std::int32_t left = 0;
    std::int32_t top = 0;
    std::int32_t width = 0;
    std::int32_t height = 0;
    std::int32_t number = 0;
};

using Rgb = std::array<std::uint8_t, 3>;

inline constexpr std::size_t kMultiviewRecordSize = 74;
using MultiviewRecord = std::array<std::uint8_t, kMultiviewRecordSize>;

// All zero except bytes 70 and 71, which start at 1.
MultiviewRecord initial_multiview_record();

// Which search filled the device list control: the network search lists the
// records of m_device_list; a serial search lists the one device on the line.
enum class DeviceListSource : std::uint8_t { Network, Serial };

// Connection modes of m_eState.
inline constexpr std::int32_t kModeSerial = 0;
inline constexpr std::int32_t kModeNetwork = 1;

// Everything the panel knows, in one record that outlives every window. The
// window's own controls (its buttons, lists and texts, the pages and the
// Configure dialog) are widgets owned by their windows; they are named here only
// where they sit in the declaration order, so the order stays readable.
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
    std::unique_ptr<DatagramSocket> m_udpSockfd;  // none = the invalid socket
    Ipv4Endpoint m_device_addr;
    std::int8_t m_device_index = -1;
    DeviceList m_device_list{};
    MultiviewRecord m_all_16_view_page_data = initial_multiview_record();
    PreviewRect m_preview_rect;
    std::array<std::u16string, 16> m_umd_string;
    std::array<PreviewWindow, 16> m_preview_window{};
    std::array<PreviewRect, 16> m_preview_meter{};
    std::int32_t m_preview_meter_on = 0;
    std::array<PreviewRect, 16> m_preview_umd{};
    std::int32_t m_preview_umd_on = 0;
    std::array<PreviewRect, 16> m_preview_resolution{};
    std::int32_t m_preview_resolution_on = 0;
    std::array<Rgb, 16> m_preview_umd_rgb{};
    std::array<Rgb, 16> m_preview_resolution_rgb{};
    std::int8_t m_cur_window_count = 0;
    std::array<std::uint8_t, 48> m_window_source{};
    std::uint8_t m_cur_window_index = 0;
    IpSettings ip_settings{};
    SerialLink m_comm;
    std::int32_t m_eMatrixState = 0;
    std::uint8_t m_matrix_input = 0;
    std::array<std::uint8_t, 8> m_matrix_applied{};
    std::array<std::uint8_t, 8> m_matrix_pending{};
    std::uint8_t m_function_btn_index = 0;
    // [matrix page: m_matrix_input_btn, m_matrix_output_btn, m_matrix_status_btn]
    // [Configure dialog: m_connect_btn, m_change_ip_btn]
    std::int32_t m_matrix_lock = 0;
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
    SerialRxBuffer m_serial_rx_buffer{};
    std::uint32_t m_serial_rx_count = 0;
    std::int32_t m_read_back_done = 0;
    std::array<std::uint8_t, 8> m_matrix_status{};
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

// The reset the window's construction performs. Leaves the UMD texts, the window
// count, the IP settings, the serial port and the dpi alone.
void reset_main_state(MainState& state);

// Fills the 16 UMD texts with one space each, as start-up does.
void reset_umd_strings(MainState& state);

// The selected device record, or none when nothing valid is selected.
const DeviceRecord* selected_device(const MainState& state);

}  // namespace kv
