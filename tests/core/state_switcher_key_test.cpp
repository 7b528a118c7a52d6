/*
 * Checks which text switcher_setup_key yields for a device in a hand-built MainState. The network
 * cases go through search_found; there the key is name and number while one switcher alone has
 * that pair, and the address otherwise. The serial case sets the state directly.
 */
#include <gtest/gtest.h>

#include "app/switcher_key.h"
#include "health/device_roster.h"

namespace kv {
namespace {

// The last search found these devices on the LAN; the first is selected.
struct Found {
    const char* entry;
    const char* address;
    std::uint8_t type;
    std::uint8_t number;
};

void search_found(MainState& state, std::initializer_list<Found> devices) {
    state.m_device_list_source = DeviceListSource::Network;
    // The roster has to be begun before the loop, which hands it the devices one by one.
    begin_roster(state.m_extras.roster, 0);
    std::size_t i = 0;
    for (const Found& f : devices) {
        DeviceRecord& record = state.m_device_list[i++];
        record.set_address_text(f.address);
        record.device_type = f.type;
        record.device_number = f.number;
        note_found(state.m_extras.roster, f.entry, record, false, 0);
    }
    state.m_found_count = static_cast<std::int32_t>(i);
    state.m_device_index = 0;
}

// The first unit shares its name with both others but its number 3 only with the 0xA1 unit, which
// does not count as a switcher.
TEST(SwitcherSetupKey, ByNameAndNumberWhenOnlyOneSwitcherHasThem) {
    MainState state;
    search_found(state, {{"STUDIO A_10.0.0.5", "10.0.0.5", 0x82, 3},
                         {"STUDIO A_10.0.0.6", "10.0.0.6", 0x82, 4},
                         {"STUDIO A_10.0.0.7", "10.0.0.7", 0xA1, 3}});
    EXPECT_EQ(switcher_setup_key(state, "STUDIO A_10.0.0.5"), "name:STUDIO A number:3")
        << "another number, or a multiviewer, shares nothing";
}

TEST(SwitcherSetupKey, ByAddressWhenUnitsShareTheirNameAndNumber) {
    MainState state;
    search_found(state, {{"MATRIX_10.0.0.5", "10.0.0.5", 0x82, 1},
                         {"MATRIX_10.0.0.9", "10.0.0.9", 0x82, 1}});
    EXPECT_EQ(switcher_setup_key(state, "MATRIX_10.0.0.5"), "address:10.0.0.5");
}

TEST(SwitcherSetupKey, OnTheSerialLineByItsName) {
    MainState state;
    state.m_device_list_source = DeviceListSource::Serial;
    state.m_found_count = 1;
    state.m_device_index = 0;
    state.m_serial_device_type = 0x82;
    // No device number is set here, and the key still states one, as 0.
    EXPECT_EQ(switcher_setup_key(state, "MATRIX"), "name:MATRIX number:0");
    state.m_device_index = -1;
    EXPECT_EQ(switcher_setup_key(state, "MATRIX"), "") << "nothing selected";
}

}  // namespace
}  // namespace kv
