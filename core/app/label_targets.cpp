#include "app/label_targets.h"

#include "app/selected_session.h"
#include "protocol/commands.h"

namespace kv::presets {

std::vector<NamedTarget> multiviewer_targets(const MainState& state) {
    std::vector<NamedTarget> out;
    out.push_back({"Multiviewer on the serial line", {DeviceRecord{}, LinkKind::Serial}});
    if (state.m_device_list_source != DeviceListSource::Network) {
        return out;
    }
    const auto count = static_cast<std::size_t>(std::max(state.m_found_count, 0));
    for (std::size_t i = 0; i < count && i < state.m_device_list.size(); ++i) {
        const DeviceRecord& record = state.m_device_list[i];
        if (record.device_type == device_type::kMultiviewer) {
            out.push_back(
                {"Multiviewer " + std::string(record.address_text()), {record, LinkKind::Network}});
        }
    }
    return out;
}

std::string switcher_address_for_ties(const MainState& state, const std::string& current) {
    if (selected_link(state) != LinkKind::Network) {
        return current;
    }
    const DeviceRecord* device = selected_device(state);
    if (device == nullptr || (device->device_type != device_type::kMatrix81 &&
                              device->device_type != device_type::kMatrix82)) {
        return current;
    }
    return std::string(device->address_text());
}

}  // namespace kv::presets
