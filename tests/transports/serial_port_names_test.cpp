/*
 * Checks the sorting of serial port names on fixed lists, and the system listing on whatever ports
 * the machine has. The rows pin exact results, while the live list is held to rules that an empty
 * list also passes.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include "transports/serial_port_names.h"

namespace kv {
namespace {

using Names = std::vector<std::string>;

struct SortRow {
    Names given;
    Names expected;
    friend std::ostream& operator<<(std::ostream& os, const SortRow& row) {
        os << "{";
        for (const std::string& name : row.given) {
            os << ' ' << name;
        }
        return os << " }";
    }
};

class SerialPortNamesSort : public testing::TestWithParam<SortRow> {};

TEST_P(SerialPortNamesSort, SortsAsTextOnce) {
    EXPECT_EQ(sort_serial_port_names(GetParam().given), GetParam().expected);
}

// Order is by character, not by number: COM10 comes before COM3 because 1 is less than 3. The
// second COM2 goes, while com1 stays, since case counts and capitals sort first.
INSTANTIATE_TEST_SUITE_P(
    Rows, SerialPortNamesSort,
    testing::Values(SortRow{{}, {}}, SortRow{{"COM3", "COM10", "COM1"}, {"COM1", "COM10", "COM3"}},
                    SortRow{{"/dev/ttyUSB1", "/dev/ttyACM0", "/dev/ttyS0", "/dev/ttyUSB0"},
                            {"/dev/ttyACM0", "/dev/ttyS0", "/dev/ttyUSB0", "/dev/ttyUSB1"}},
                    SortRow{{"COM2", "COM2", "com1"}, {"COM2", "com1"}}));

// What the machine has varies; what is listed must be usable as it stands.
TEST(SerialPortNames, SystemListIsSortedAndNamesDevicePaths) {
    const Names names = list_serial_port_names();
    EXPECT_TRUE(std::is_sorted(names.begin(), names.end()));
    // Comparing neighbours is enough, because equal names stand together in a sorted list.
    EXPECT_EQ(std::adjacent_find(names.begin(), names.end()), names.end());
    for (const std::string& name : names) {
        EXPECT_EQ(name.rfind("/dev/", 0), 0u) << name;
        EXPECT_TRUE(std::filesystem::exists(name)) << name;
    }
}

}  // namespace
}  // namespace kv
