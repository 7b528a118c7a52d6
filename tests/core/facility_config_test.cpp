/*
 * Feeds JSON texts to the gateway's configuration reader and checks the settings or the refusal
 * that comes back. The reader returns one of two things, a GatewayConfig or a message, and the
 * tests split along that line: good() unwraps texts that must be taken, while a table pairs bad
 * texts with the start of their message. The last tests follow the panel's input names, from the
 * file and key in the configuration to the list read out of such a file.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "gateway/gateway_config.h"

namespace kv::gateway {
namespace {

// A refused text fails the test with the reader's message and yields a default configuration, so
// the caller still runs on. That is why tests check the size of a list with ASSERT before reading
// its entries.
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
    // The first switcher names no port and gets 9990. The second must name another, here 9995,
    // because two listeners cannot share one.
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
    // Zero stands for a port that was not given, so just the UDP side is set here.
    EXPECT_EQ(c.tsl.v5_tcp_port, 0);
    ASSERT_EQ(c.tsl.map.screens.size(), 1u);
    // Screen 0 is a real screen number, so the optional has to hold 0, which is not the same as
    // being empty.
    EXPECT_EQ(c.tsl.map.screens[0].screen, std::optional<std::uint16_t>(0));
    EXPECT_EQ(c.tsl.map.screens[0].index_offset, 1);
    // Text colour first, then background: white is 7 and red is 2. The configuration writes
    // "white" here and "White" elsewhere, so the case of a colour name does not matter.
    EXPECT_EQ(c.tsl.map.text_tally.red, (UmdColours{7, 2}));
    // A colour left out of text_tally stays empty instead of getting a default.
    EXPECT_FALSE(c.tsl.map.text_tally.green);
    EXPECT_EQ(c.tsl.map.v31_tallies[0], (UmdColours{7, 2}));
    // The null in the list keeps its place and gives an empty entry, so a tally can be skipped
    // without moving the ones after it.
    EXPECT_FALSE(c.tsl.map.v31_tallies[1]);
}

TEST(GatewayConfig, TheInstalledSampleIsAConfigurationTheGatewayTakes) {
    std::ifstream in(KV_GATEWAY_SAMPLE);
    // A missing sample fails here with its path, not later as a text that is not JSON.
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

TEST(GatewayConfig, TheWebPanelIsOffUnlessEnabledAndListensOnThisHostByDefault) {
    // An empty object is a complete configuration: no setting is required.
    const GatewayConfig none = good("{}");
    EXPECT_FALSE(none.web.enabled);
    const GatewayConfig c = good(R"({"web": {"enabled": true}})");
    EXPECT_TRUE(c.web.enabled);
    EXPECT_EQ(c.web.listen, std::vector<std::uint32_t>{0x7F000001u});
    EXPECT_EQ(c.web.port, 8080);
    // Neither a password nor a waiver is given, and the text is still taken, because the panel
    // listens on loopback alone.
    EXPECT_TRUE(c.web.password_hash.empty());
    EXPECT_FALSE(c.web.no_password);
    EXPECT_TRUE(c.web.host_names.empty());
    EXPECT_TRUE(c.web.page_dir.empty());
}

TEST(GatewayConfig, TheWebPanelBeyondThisHostTakesAPasswordOrItsExplicitWaiver) {
    const GatewayConfig hashed = good(R"({"web": {"enabled": true, "listen": ["0.0.0.0"],
        "port": 8443, "password_hash": "pbkdf2-sha256$100000$c2FsdA==$aGFzaA==",
        "host_names": ["panel.studio.lan", "10.1.2.3"], "page_dir": "/srv/page"}})");
    EXPECT_EQ(hashed.web.listen, std::vector<std::uint32_t>{0u});
    EXPECT_EQ(hashed.web.port, 8443);
    // The hash is kept exactly as written, and the host names keep their order.
    EXPECT_EQ(hashed.web.password_hash, "pbkdf2-sha256$100000$c2FsdA==$aGFzaA==");
    EXPECT_EQ(hashed.web.host_names, (std::vector<std::string>{"panel.studio.lan", "10.1.2.3"}));
    EXPECT_EQ(hashed.web.page_dir, "/srv/page");
    const GatewayConfig waived =
        good(R"({"web": {"enabled": true, "listen": ["192.168.1.5"], "no_password": true}})");
    // The waiver takes the place of a password hash; giving both is refused in the table below.
    EXPECT_TRUE(waived.web.no_password);
    EXPECT_EQ(waived.web.listen, std::vector<std::uint32_t>{0xC0A80105u});
    // Off, it listens nowhere, so nothing is exposed yet.
    good(R"({"web": {"listen": ["192.168.1.5"]}})");
}

// The message is a beginning, not the whole text, so the wording after the field's name and the
// main reason may change without touching the table.
struct BadCase {
    const char* json;
    const char* message;  // the start of what is said
};

class GatewayConfigRefuses : public testing::TestWithParam<BadCase> {};

TEST_P(GatewayConfigRefuses, NamingTheField) {
    auto read = read_gateway_config(GetParam().json);
    ASSERT_TRUE(std::holds_alternative<std::string>(read)) << GetParam().json;
    // rfind with position 0 can match at the very start and nowhere else, so 0 means the message
    // begins with the expected words.
    EXPECT_EQ(std::get<std::string>(read).rfind(GetParam().message, 0), 0u)
        << std::get<std::string>(read);
}

// Unknown keys are refused, also when they are valid one level down, as verified_takes is inside a
// switcher. The two-listener case names 9990 just once: the first switcher has it by default.
// Device names must differ across switchers and multiviewers together. One outside address in
// web.listen is enough to need a password, even next to 127.0.0.1. A password hash is refused for
// a wrong form, for a count as low as 10 and for an empty part.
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
        BadCase{R"({"verified_takes": true})", "verified_takes: not a setting"},
        BadCase{R"({"web": {"enabled": true, "listen": ["0.0.0.0"]}})",
                "web.listen: an address beyond this host needs a password_hash"},
        BadCase{R"({"web": {"enabled": true, "listen": ["127.0.0.1", "10.0.0.2"]}})",
                "web.listen: an address beyond this host needs a password_hash"},
        BadCase{R"({"web": {"listen": []}})", "web.listen: at least one address"},
        BadCase{R"({"web": {"listen": ["localhost"]}})", "web.listen[0]: not an IPv4"},
        BadCase{R"({"web": {"port": 0}})", "web.port: a whole number 1..65535"},
        BadCase{R"({"web": {"enabled": "yes"}})", "web.enabled: true or false"},
        BadCase{R"({"web": {"password_hash": "secret"}})", "web.password_hash: not a password"},
        BadCase{R"({"web": {"password_hash": "pbkdf2-sha256$10$c2FsdA==$aGFzaA=="}})",
                "web.password_hash: not a password"},
        BadCase{R"({"web": {"password_hash": "pbkdf2-sha256$100000$$aGFzaA=="}})",
                "web.password_hash: not a password"},
        BadCase{
            R"({"web": {"no_password": true, "password_hash": "pbkdf2-sha256$100000$c2FsdA==$aGFzaA=="}})",
            "web.no_password: true, and a password_hash too"},
        BadCase{R"({"web": {"host_names": ["panel.lan:8080"]}})", "web.host_names[0]: a host name"},
        BadCase{R"({"web": {"host_names": [7]}})", "web.host_names[0]: a host name"},
        BadCase{R"({"web": {"pages": "/srv"}})", "web.pages: not a setting"}));

}  // namespace
}  // namespace kv::gateway

#include "gateway/panel_names.h"

namespace kv::gateway {
namespace {

TEST(GatewayConfig, PanelNamesAreKeyedByTheSwitchersAddressUnlessNamed) {
    // good() is still in reach: the unnamed namespace opened again here is the same one as above.
    GatewayConfig c = good(R"({"switchers": [
        {"name": "a", "ip": "10.0.0.5", "input_labels_from_panel": {"file": "/x/input-names.json"}},
        {"name": "b", "serial": "/dev/ttyUSB0",
         "input_labels_from_panel": {"file": "/x/n.json", "key": "name:B number:1"}}]})");
    ASSERT_EQ(c.switchers.size(), 2u);
    EXPECT_EQ(c.switchers[0].panel_names_file, "/x/input-names.json");
    // No key is given, so it is made from the switcher's address.
    EXPECT_EQ(c.switchers[0].panel_names_key, "address:10.0.0.5");
    EXPECT_EQ(c.switchers[1].panel_names_key, "name:B number:1");
    // A serial switcher has no address to make a key from, so leaving the key out is refused, and
    // the message names the missing field.
    auto serial_without_key = read_gateway_config(R"({"switchers": [{"name": "b",
        "serial": "/dev/ttyUSB0", "input_labels_from_panel": {"file": "/x/n.json"}}]})");
    ASSERT_TRUE(std::holds_alternative<std::string>(serial_without_key));
    EXPECT_EQ(std::get<std::string>(serial_without_key)
                  .rfind("switchers[0].input_labels_from_panel.key", 0),
              0u);
}

TEST(PanelNames, TheSwitchersNamesOneAnInputAndNothingThatCouldNotBeALabel) {
    // In the raw string \t reaches the JSON reader as an escape and becomes a real tab, a control
    // character no label can hold. The tab entry and the number 7 both turn into blanks but keep
    // their places, so "CAM 6" stays with input 6. Lists shorter than eight are filled up with
    // blanks.
    const char* file = R"({"switchers": {
        "address:10.0.0.5": ["CAM 1", "", "演播室", "TAB\there", 7, "CAM 6"],
        "name:B number:1": ["B1"]}})";
    EXPECT_EQ(panel_input_names(file, "address:10.0.0.5"),
              (std::vector<std::string>{"CAM 1", "", "演播室", "", "", "CAM 6", "", ""}));
    EXPECT_EQ(panel_input_names(file, "name:B number:1"),
              (std::vector<std::string>{"B1", "", "", "", "", "", "", ""}));
    // An unknown key, a text that is not JSON and a list where an object belongs give no value at
    // all, which a caller can tell from eight blank names.
    EXPECT_FALSE(panel_input_names(file, "address:10.0.0.6"));
    EXPECT_FALSE(panel_input_names("not json", "address:10.0.0.5"));
    EXPECT_FALSE(panel_input_names(R"({"switchers": []})", "address:10.0.0.5"));
}

}  // namespace
}  // namespace kv::gateway
