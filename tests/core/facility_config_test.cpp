#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "gateway/gateway_config.h"

namespace kv::gateway {
namespace {

GatewayConfig good(std::string_view text) {
    auto read = read_gateway_config(text);
    EXPECT_TRUE(std::holds_alternative<GatewayConfig>(read))
        << (std::holds_alternative<std::string>(read) ? std::get<std::string>(read) : "");
    return std::holds_alternative<GatewayConfig>(read) ? std::get<GatewayConfig>(read)
                                                       : GatewayConfig{};
}

TEST(GatewayConfig, ReadsACommentedConfigurationWithItsDefaults) {
    const GatewayConfig c = good(R"({
        // The studio's router, and its second on a serial line.
        "switchers": [
            {"name": "router", "ip": "192.168.1.50", "verified_takes": true},
            {"name": "backup-router", "serial": "/dev/ttyUSB0", "baud": 38400, "router_port": 9995}
        ],
        /* the multiviewer in the gallery */
        "multiviewers": [{"name": "gallery", "ip": "192.168.1.60", "number": 2}],
        "tsl": {
            "v5_udp_port": 8900,
            "screens": [{"screen": 0, "multiviewer": "gallery", "index_offset": 1}],
            "text_tally": {"off": {"text": "White", "back": "Black"},
                           "red": {"text": "white", "back": "red"}},
            "v31": {"multiviewer": "gallery", "tallies": [{"text": "White", "back": "Red"}, null]}
        }
    })");
    ASSERT_EQ(c.switchers.size(), 2u);
    EXPECT_EQ(c.switchers[0].device.address, 0xC0A80132u);
    EXPECT_EQ(c.switchers[0].device.type, 0x82);
    EXPECT_EQ(c.switchers[0].router_port, 9990);
    EXPECT_TRUE(c.switchers[0].verified_takes);
    EXPECT_EQ(c.switchers[0].read_back_interval_ms, 5000);
    EXPECT_EQ(c.switchers[1].device.serial_port, "/dev/ttyUSB0");
    EXPECT_EQ(c.switchers[1].device.baud, 38400);
    EXPECT_EQ(c.switchers[1].router_port, 9995);
    ASSERT_EQ(c.multiviewers.size(), 1u);
    EXPECT_EQ(c.multiviewers[0].type, 0xA1);
    EXPECT_EQ(c.multiviewers[0].number, 2);
    EXPECT_EQ(c.listen, std::vector<std::uint32_t>{0x7F000001u}) << "loopback unless named";
    ASSERT_EQ(c.clients.size(), 1u);
    EXPECT_TRUE(c.clients[0].contains(0x7F000001u));
    EXPECT_FALSE(c.clients[0].contains(0xC0A80101u));
    EXPECT_EQ(c.tsl.v5_udp_port, 8900);
    EXPECT_EQ(c.tsl.v5_tcp_port, 0);
    ASSERT_EQ(c.tsl.map.screens.size(), 1u);
    EXPECT_EQ(c.tsl.map.screens[0].screen, std::optional<std::uint16_t>(0));
    EXPECT_EQ(c.tsl.map.screens[0].index_offset, 1);
    EXPECT_EQ(c.tsl.map.text_tally.red, (UmdColours{7, 2}));
    EXPECT_FALSE(c.tsl.map.text_tally.green);
    EXPECT_EQ(c.tsl.map.v31_tallies[0], (UmdColours{7, 2}));
    EXPECT_FALSE(c.tsl.map.v31_tallies[1]);
}

TEST(GatewayConfig, TheInstalledSampleIsAConfigurationTheGatewayTakes) {
    std::ifstream in(KV_GATEWAY_SAMPLE);
    ASSERT_TRUE(in) << KV_GATEWAY_SAMPLE;
    std::stringstream text;
    text << in.rdbuf();
    const GatewayConfig c = good(text.str());
    ASSERT_EQ(c.switchers.size(), 1u);
    EXPECT_EQ(c.switchers[0].router_port, 9990);
    EXPECT_EQ(c.tsl.v5_udp_port, 8900);
    EXPECT_EQ(c.tsl.map.text_tally.green, (UmdColours{0, 4}));
}

TEST(GatewayConfig, ClientNetworksTakeAPrefix) {
    const GatewayConfig c = good(R"({"clients": ["192.168.1.0/24", "10.1.2.3", "0.0.0.0/0"]})");
    ASSERT_EQ(c.clients.size(), 3u);
    EXPECT_TRUE(c.clients[0].contains(0xC0A801FEu));
    EXPECT_FALSE(c.clients[0].contains(0xC0A802FEu));
    EXPECT_TRUE(c.clients[1].contains(0x0A010203u));
    EXPECT_FALSE(c.clients[1].contains(0x0A010204u));
    EXPECT_TRUE(c.clients[2].contains(0x01020304u));
}

struct BadCase {
    const char* json;
    const char* message;  // the start of what is said
};

class GatewayConfigRefuses : public testing::TestWithParam<BadCase> {};

TEST_P(GatewayConfigRefuses, NamingTheField) {
    auto read = read_gateway_config(GetParam().json);
    ASSERT_TRUE(std::holds_alternative<std::string>(read)) << GetParam().json;
    EXPECT_EQ(std::get<std::string>(read).rfind(GetParam().message, 0), 0u)
        << std::get<std::string>(read);
}

INSTANTIATE_TEST_SUITE_P(
    Table, GatewayConfigRefuses,
    testing::Values(
        BadCase{"{", "not JSON"}, BadCase{"[]", "the configuration: an object"},
        BadCase{R"({"switcher": []})", "switcher: not a setting"},
        BadCase{R"({"switchers": [{"name": "a", "ip": "1.2.3"}]})", "switchers[0].ip: not an IPv4"},
        BadCase{R"({"switchers": [{"name": "a"}]})", "switchers[0]: name the device by"},
        BadCase{R"({"switchers": [{"name": "a", "ip": "1.2.3.4", "serial": "/dev/x"}]})",
                "switchers[0]: name the device by"},
        BadCase{R"({"switchers": [{"ip": "1.2.3.4"}]})", "switchers[0].name"},
        BadCase{R"({"switchers": [{"name": "a", "ip": "1.2.3.4", "router_port": 70000}]})",
                "switchers[0].router_port: a whole number 1..65535"},
        BadCase{R"({"switchers": [{"name": "a", "ip": "1.2.3.4", "read_back_interval_ms": 10}]})",
                "switchers[0].read_back_interval_ms: 0 (never) or at least 500"},
        BadCase{
            R"({"switchers": [{"name": "a", "ip": "1.2.3.4"}, {"name": "b", "ip": "1.2.3.5", "router_port": 9990}]})",
            "switchers: two router listeners"},
        BadCase{
            R"({"switchers": [{"name": "a", "ip": "1.2.3.4"}], "multiviewers": [{"name": "a", "ip": "1.2.3.5"}]})",
            "multiviewers: two devices are called \"a\""},
        BadCase{R"({"listen": []})", "listen: at least one address"},
        BadCase{R"({"clients": ["10.0.0.0/33"]})", "clients[0]: a prefix length"},
        BadCase{R"({"tsl": {"screens": [{"screen": 0, "multiviewer": "nowhere"}]}})",
                "tsl.screens[0].multiviewer: no multiviewer is called"},
        BadCase{
            R"({"multiviewers": [{"name": "m", "ip": "1.2.3.4"}], "tsl": {"text_tally": {"red": {"text": "Pink", "back": "Red"}}}})",
            "tsl.text_tally.red.text: a colour"},
        BadCase{R"({"verified_takes": true})", "verified_takes: not a setting"}));

}  // namespace
}  // namespace kv::gateway
