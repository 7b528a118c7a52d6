/*
 * Checks how typed addresses become four numbers and which of them may be used. The strict parser
 * turns text into octets or nothing, and the conversions carry octets to a 32-bit value and back
 * to text. Two further checks build on that: one decides whether a destination reaches a single
 * device, the other whether an address can be given to a device. The second accepts looser typing
 * but a narrower range of addresses.
 */
#include <gtest/gtest.h>

#include "protocol/ipv4_text.h"

namespace kv {
namespace {

TEST(ParseIpv4Strict, ReadsFourDecimalNumbers) {
    struct Row {
        const char* text;
        std::optional<Ipv4Octets> expected;
    };
    // Accepted text has exactly four parts of one to three digits, each at most 255, and nothing
    // else. Leading zeros are fine within three digits, so 001 is 1, but 0004 is refused for its
    // fourth digit. Spaces, signs and hex prefixes are refused too.
    const Row rows[] = {
        {"192.168.1.20", Ipv4Octets{192, 168, 1, 20}},
        {"0.0.0.0", Ipv4Octets{0, 0, 0, 0}},
        {"255.255.255.255", Ipv4Octets{255, 255, 255, 255}},
        {"192.168.001.050", Ipv4Octets{192, 168, 1, 50}},  // decimal, never octal
        {"010.1.2.3", Ipv4Octets{10, 1, 2, 3}},
        {"", std::nullopt},
        {"192.168.1.", std::nullopt},
        {".168.1.2", std::nullopt},
        {"10..2.50", std::nullopt},
        {"999.300.1.2", std::nullopt},
        {"1.2.3.256", std::nullopt},
        {"1.2.3", std::nullopt},
        {"1.2.3.4.5", std::nullopt},
        {"1.2.3.0004", std::nullopt},
        {" 1.2.3.4", std::nullopt},
        {"1.2.3.4 ", std::nullopt},
        {"1.2.3.x", std::nullopt},
        {"0x1.2.3.4", std::nullopt},
        {"-1.2.3.4", std::nullopt},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(parse_ipv4_strict(row.text), row.expected) << '"' << row.text << '"';
    }
}

TEST(ParseIpv4Strict, StopsAtTheViewsEnd) {
    const char text[] = "10.0.0.12345";
    EXPECT_EQ(parse_ipv4_strict(std::string_view(text, 9)), (Ipv4Octets{10, 0, 0, 12}));
}

TEST(Ipv4Text, FormatsAndConvertsBothWays) {
    // The first octet goes into the top byte: 192, 168, 1, 20 are C0, A8, 01, 14.
    const std::uint32_t a = ipv4_to_host_order({192, 168, 1, 20});
    EXPECT_EQ(a, 0xC0A80114u);
    EXPECT_EQ(format_ipv4(a), "192.168.1.20");
    EXPECT_EQ(ipv4_octets(a), (Ipv4Octets{192, 168, 1, 20}));
    EXPECT_EQ(format_ipv4(0xFFFFFFFFu), "255.255.255.255");
}

TEST(UnicastDestination, RefusesAddressesThatReachMoreThanOneDevice) {
    const std::vector<std::uint32_t> local = {0xC0A801FFu};  // 192.168.1.255
    struct Row {
        const char* text;
        bool allowed;
    };
    // Loopback passes here as a single destination, although the check for new device addresses
    // refuses it.
    for (const Row& row :
         {Row{"192.168.1.20", true}, Row{"127.0.0.5", true}, Row{"10.0.0.1", true},
          Row{"0.0.0.0", false}, Row{"224.0.0.1", false}, Row{"239.255.255.250", false},
          Row{"255.255.255.255", false}, Row{"192.168.1.255", false}}) {
        const auto octets = parse_ipv4_strict(row.text);
        // Stops the test before the empty optional is dereferenced below; a row that does not
        // parse would be a mistake in the table.
        ASSERT_TRUE(octets) << row.text;
        EXPECT_EQ(is_unicast_destination(ipv4_to_host_order(*octets), local), row.allowed)
            << row.text;
    }
}

}  // namespace
}  // namespace kv

namespace kv {
namespace {

TEST(NewDeviceAddress, TakesOnlyAnAddressADeviceCanUse) {
    struct Row {
        const char* typed;
        std::optional<Ipv4Octets> address;
    };
    const Row rows[] = {
        {"192.168.1.50", Ipv4Octets{192, 168, 1, 50}},
        {"10 .1  .2  .50 ", Ipv4Octets{10, 1, 2, 50}},  // what an input mask displays
        {"192.168.001.050", Ipv4Octets{192, 168, 1, 50}},
        {"999.300.1.2", std::nullopt},
        {"192.168.1.", std::nullopt},
        {"   .   .   .   ", std::nullopt},
        {"", std::nullopt},
        {"1.2.3.4.5", std::nullopt},
        {"1.2.3", std::nullopt},
        {"1.2.3.4x", std::nullopt},
        {"0.1.2.3", std::nullopt},
        {"127.0.0.1", std::nullopt},
        {"224.0.0.1", std::nullopt},
        {"239.1.1.1", std::nullopt},
        {"255.255.255.255", std::nullopt},
        {"223.255.255.254", Ipv4Octets{223, 255, 255, 254}},
    };
    for (const Row& row : rows) {
        const NewDeviceAddress checked = check_new_device_address(row.typed);
        EXPECT_EQ(checked.address, row.address) << '"' << row.typed << '"';
        // Exactly one of the two is filled: a usable address comes with no problem text, and a
        // refused one has a text to show.
        EXPECT_EQ(checked.problem.empty(), row.address.has_value()) << row.typed;
    }
}

}  // namespace
}  // namespace kv
