#include "app/device_search.h"

#include <algorithm>
#include <cstdio>

#include "app/selected_session.h"
#include "health/device_roster.h"
#include "protocol/commands.h"
#include "protocol/discovery.h"
#include "protocol/ipv4_text.h"
#include "session/device_discovery.h"
#include "support/trace.h"

namespace kv {
namespace {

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

}  // namespace

std::string connected_status(int count) {
    char text[32];
    std::snprintf(text, sizeof text, "Connected - %d ", count);
    return text;
}

bool is_listed_reply(const Datagram& d, bool lan_multiviewers) {
    if (!is_discovery_datagram(d)) {
        return false;
    }
    const std::uint8_t type = d.bytes[frame::kDeviceTypeAt];
    return type == device_type::kMatrix82 ||
           (type == device_type::kMultiviewer && lan_multiviewers);
}

std::vector<int> NetworkListing::add(const Datagram& reply) {
    std::vector<int> taken;
    const std::uint8_t type = reply.bytes[frame::kDeviceTypeAt];
    const std::string address = format_ipv4(reply.from.address);
    for (const std::string& name : discovery_names(reply.bytes.data(), reply.bytes.size())) {
        if (count >= static_cast<int>(kDeviceListCapacity)) {
            break;
        }
        const int position = is_switcher_type(type) ? switchers++ : count;
        std::rotate(records.begin() + position, records.begin() + count,
                    records.begin() + count + 1);
        DeviceRecord& record = records[static_cast<std::size_t>(position)];
        record = DeviceRecord{};
        record.set_address_text(address);
        record.device_number = reply.bytes[frame::kDeviceNumberAt];
        record.device_type = type;
        entries.insert(entries.begin() + position, name + "_" + address);
        taken.push_back(position);
        ++count;
    }
    return taken;
}

void on_scan(MainState& state, Links& links, SearchView& view) {
    const auto link = selected_link(state);
    if (link == LinkKind::Network) {
        network_search(state, links, view);
    } else if (link == LinkKind::Serial) {
        serial_search(state, links, view);
    }
}

int network_search(MainState& state, Links& links, SearchView& view) {
    const Services& services = links.udp.services();
    links.udp.close();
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
    begin_roster(state.m_extras.roster, services.clock->now_ms());

    // Switchers come first in the list, in the order they answered, and
    // multiviewers after them, so the first entry (the page a search opens) is
    // a switcher when one answered.
    NetworkListing listing;
    const bool lan_multiviewers = state.m_extras.options.lan_multiviewers;
    const bool started = broadcast_discovery(
        links.udp, kSearchWindowMs, [&](const Datagram& datagram, std::int64_t now_ms) {
            if (!is_listed_reply(datagram, lan_multiviewers)) {
                return;
            }
            for (int position : listing.add(datagram)) {
                const auto at = static_cast<std::size_t>(position);
                state.m_device_list = listing.records;
                view.insert_entry(position, listing.entries[at]);
                note_found(state.m_extras.roster, listing.entries[at], listing.records[at], false,
                           now_ms, at);
            }
        });
    if (!started) {
        services.messages->error(kSearchSocketError, MessageButtons::OkCancel);
        trace("create socket fail \n");
        return 0;
    }
    finish_search(state, view, listing.count);
    view.open_device_page();
    return listing.count;
}

int serial_search(MainState& state, Links& links, SearchView& view) {
    const Services& services = links.serial.services();
    if (!links.serial.port().is_open()) {
        services.messages->error("Please open the serial port first!", MessageButtons::OkCancel);
        trace("open com  fail \n");
        return 0;
    }
    view.close_page();
    state.m_serial_device_type = 0;
    state.m_device_index = -1;
    if (view.list_has_entries()) {
        view.clear_list();
    }
    state.m_device_list_source = DeviceListSource::Serial;
    state.m_serial_device = {};
    state.m_found_count = 0;
    begin_roster(state.m_extras.roster, services.clock->now_ms());

    const auto found = discover_on_line(links.serial, kSearchWindowMs);
    if (found) {
        state.m_serial_device_name = found->name;
        state.m_serial_device_type = found->device_type;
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
    const auto link = selected_link(state);
    if (link == LinkKind::Network) {
        const DeviceRecord* device = selected_device(state);
        type = device ? device->device_type : 0;
    } else if (link == LinkKind::Serial) {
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
