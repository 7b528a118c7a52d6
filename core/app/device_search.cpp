#include "app/device_search.h"

#include <algorithm>
#include <cstdio>

#include "protocol/discovery.h"
#include "protocol/serial_replies.h"
#include "health/device_roster.h"
#include "session/serial_rx.h"
#include "protocol/commands.h"
#include "protocol/ipv4_text.h"
#include "support/trace.h"

namespace kv {
namespace {

constexpr int kSerialReadChunk = 256;

// A search that found nothing leaves nothing selected.
void finish_search(MainState& state, SearchView& view, int count) {
    state.m_found_count = count;
    state.m_device_index = static_cast<std::int8_t>(count > 0 ? 0 : -1);
    if (count == 0) {
        view.insert_entry(0, kNoDeviceEntry);
    }
    view.show_status(count > 0 ? connected_status(count) : std::string(kNoDeviceStatus));
    view.select_first_entry();
}

bool is_switcher_type(std::uint8_t type) {
    return type == device_type::kMatrix81 || type == device_type::kMatrix82;
}

// Records every name of one accepted reply, while the list has room. Switchers
// come first in the list, in the order they answered, and multiviewers after
// them, so the first entry (the page a search opens) is a switcher when one
// answered.
int record_reply(MainState& state, SearchView& view, const Datagram& reply, int count,
                 int& switchers, std::int64_t now_ms) {
    const std::uint8_t type = reply.bytes[frame::kDeviceTypeAt];
    for (const std::string& name : discovery_names(reply.bytes.data(), reply.bytes.size())) {
        if (count >= static_cast<int>(kDeviceListCapacity)) {
            break;
        }
        const int position = is_switcher_type(type) ? switchers++ : count;
        auto& list = state.m_device_list;
        std::rotate(list.begin() + position, list.begin() + count, list.begin() + count + 1);
        DeviceRecord& record = list[static_cast<std::size_t>(position)];
        record = DeviceRecord{};
        const std::string address = format_ipv4(reply.from.address);
        record.set_address_text(address);
        record.device_number = reply.bytes[frame::kDeviceNumberAt];
        record.device_type = type;
        view.insert_entry(position, name + "_" + address);
        note_found(state.m_extras.roster, name + "_" + address, record, false, now_ms,
                   static_cast<std::size_t>(position));
        ++count;
    }
    return count;
}

// Switchers of type 0x82 always; multiviewers only when the operator asked for
// them on the LAN.
bool is_listed_type(const MainState& state, std::uint8_t type) {
    return type == device_type::kMatrix82 ||
           (type == device_type::kMultiviewer && state.m_extras.options.lan_multiviewers);
}

bool is_listed_reply(const MainState& state, const Datagram& d) {
    // Datagrams are read whole; the search's size rule is applied here.
    // The size first: a datagram of a few bytes can look like a frame and has no
    // type byte to read.
    return d.bytes.size() > 21 && d.bytes.size() <= kDiscoveryReplyMaxSize &&
           is_frame_datagram(d.bytes.data(), d.bytes.size()) &&
           is_listed_type(state, d.bytes[frame::kDeviceTypeAt]);
}

}  // namespace

std::string connected_status(int count) {
    char text[32];
    std::snprintf(text, sizeof text, "Connected - %d ", count);
    return text;
}

void on_scan(MainState& state, Links& links, SearchView& view) {
    if (state.m_eState == kModeNetwork) {
        network_search(state, links, view);
    } else if (state.m_eState == kModeSerial) {
        serial_search(state, links, view);
    }
}

int network_search(MainState& state, Links& links, SearchView& view) {
    const Services& services = links.udp.services();
    UdpPort& port = links.udp;
    port.close();
    state.m_device_index = -1;
    view.close_page();
    if (view.list_has_entries()) {
        view.clear_list();
    }
    // Every search starts from an empty list, so no record of an earlier
    // search can be sent to by mistake.
    state.m_device_list = {};
    state.m_device_list_source = DeviceListSource::Network;
    state.m_found_count = 0;
    const std::int64_t t0 = services.clock->now_ms();
    begin_roster(state.m_extras.roster, t0);

    const Bytes request = build_discovery_request(link_flag::kNetwork);
    if (!port.open_broadcast()) {
        services.messages->error("Create socket err", MessageButtons::OkCancel);
        trace("create socket fail \n");
        return 0;
    }
    port.socket()->send_to(request.data(), request.size(), port.peer());

    // Replies are read back to back while they wait: many switchers answer at
    // once, and a pause per datagram would leave most of them unread.
    int count = 0;
    int switchers = 0;
    DatagramWait wait(port, t0 + kSearchWindowMs);
    while (auto datagram = wait.next()) {
        if (is_listed_reply(state, *datagram)) {
            count =
                record_reply(state, view, *datagram, count, switchers, services.clock->now_ms());
        }
    }
    trace("time over \n");

    finish_search(state, view, count);
    port.close();
    view.open_device_page();
    return count;
}

int serial_search(MainState& state, Links& links, SearchView& view) {
    const Services& services = links.serial.services();
    SerialLine& line = links.serial;
    SerialLink& port = line.port();
    if (!port.is_open()) {
        services.messages->error("Please open the serial port first!", MessageButtons::OkCancel);
        trace("open com  fail \n");
        return 0;
    }
    view.close_page();
    line.clear_rx();
    state.m_serial_device_type = 0;
    state.m_device_index = -1;
    if (view.list_has_entries()) {
        view.clear_list();
    }
    state.m_device_list_source = DeviceListSource::Serial;
    state.m_serial_device = {};
    state.m_found_count = 0;
    begin_roster(state.m_extras.roster, services.clock->now_ms());

    const Bytes request = build_discovery_request(link_flag::kSerial);
    port.drain_port();
    port.write_bytes(request.data(), request.size());

    const std::int64_t t0 = services.clock->now_ms();
    bool found = false;
    while (port.is_open()) {
        const long long waiting = port.bytes_waiting();
        pause_ms(services, 50);
        if (waiting > 0) {
            std::uint8_t chunk[kSerialReadChunk];
            const long long want = waiting < kSerialReadChunk ? waiting : kSerialReadChunk;
            const long long got = port.read_bytes(chunk, static_cast<std::size_t>(want));
            if (got > 0) {
                append_serial_rx(line.rx(), line.rx_count(), chunk, static_cast<std::size_t>(got));
            }
        }
        if (auto reply = scan_serial_replies(line.rx().data(), line.rx_count(),
                                             SerialReplyKind::Discovery)) {
            state.m_serial_device_name = std::move(reply->name);
            state.m_serial_device_type = reply->frame.device_type;
            found = true;
            break;
        }
        pause_ms(services, 20);
        if (services.clock->now_ms() - t0 > kSearchWindowMs) {
            trace("time over \n");
            break;
        }
    }

    if (found) {
        view.insert_entry(0, state.m_serial_device_name);
        DeviceRecord on_line = state.m_serial_device;
        on_line.device_type = state.m_serial_device_type;
        note_found(state.m_extras.roster, state.m_serial_device_name, on_line, true,
                   services.clock->now_ms());
    }
    const int count = found ? 1 : 0;
    finish_search(state, view, count);
    view.open_device_page();
    return count;
}

void select_list_entry(MainState& state, int position) {
    const bool lists_a_device = position >= 0 && position < state.m_found_count;
    state.m_device_index = static_cast<std::int8_t>(lists_a_device ? position : -1);
}

PageChoice prepare_device_page(MainState& state, bool list_has_entries, Links& links,
                               DeviceSession* selected) {
    if (state.m_device_index < 0 || !list_has_entries) {
        return PageChoice::Unchanged;
    }
    state.matrix_page.m_matrix_lock = 0;
    if (selected != nullptr) {
        reset_unit_fields(selected->multiviewer);
    }
    state.m_extras.take = {};
    links.udp.close();

    std::uint8_t type = 0;
    if (state.m_eState == kModeNetwork) {
        const DeviceRecord* device = selected_device(state);
        type = device ? device->device_type : 0;
    } else if (state.m_eState == kModeSerial) {
        type = state.m_serial_device_type;
    } else {
        trace("com data wrong \n");
        return PageChoice::NoPage;
    }
    if (type == device_type::kMatrix81 || type == device_type::kMatrix82) {
        return PageChoice::Matrix;
    }
    if (type == device_type::kMultiviewer) {
        return PageChoice::Multiviewer;
    }
    trace("the device 's type is wrong \n");
    return PageChoice::NoPage;
}

}  // namespace kv
