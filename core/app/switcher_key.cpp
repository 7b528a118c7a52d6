#include "app/switcher_key.h"

#include "protocol/commands.h"

namespace kv {
namespace {

bool is_switcher_type(std::uint8_t type) {
    return type == device_type::kMatrix81 || type == device_type::kMatrix82;
}

// The name in a device list entry: what comes before "_<address>" on the LAN.
std::string name_in_entry(const std::string& entry, std::string_view address) {
    const std::string tail = "_" + std::string(address);
    if (!address.empty() && entry.size() > tail.size() &&
        entry.compare(entry.size() - tail.size(), tail.size(), tail) == 0) {
        return entry.substr(0, entry.size() - tail.size());
    }
    return address.empty() ? entry : std::string();
}

// Switchers of the last search with this name and number; a search that left
// no roster knows only the one shown.
std::size_t switchers_named(const MainState& state, const std::string& name, std::uint8_t number) {
    const auto& devices = state.m_extras.roster.devices;
    if (devices.empty()) {
        return 1;
    }
    std::size_t count = 0;
    for (const RosterEntry& d : devices) {
        if (is_switcher_type(d.record.device_type) && d.record.device_number == number &&
            name_in_entry(
                d.entry, d.on_serial_line ? std::string_view() : d.record.address_text()) == name) {
            ++count;
        }
    }
    return count;
}

}  // namespace

std::string switcher_setup_key(const MainState& state, const std::string& list_entry) {
    const DeviceRecord* device = selected_device(state);
    if (device == nullptr) {
        return {};
    }
    const bool on_line = state.m_device_list_source == DeviceListSource::Serial;
    const std::string_view address = on_line ? std::string_view() : device->address_text();
    const std::uint8_t number = device->device_number;
    const std::string name = name_in_entry(list_entry, address);
    if (!name.empty() && switchers_named(state, name, number) == 1) {
        return "name:" + name + " number:" + std::to_string(number);
    }
    if (!address.empty()) {
        return "address:" + std::string(address);
    }
    return list_entry.empty() ? std::string() : "line:" + list_entry;
}

}  // namespace kv
