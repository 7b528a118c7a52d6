/*
 * Runs the command-line tool against a simulated multiviewer and compares the frames that arrive
 * with frames built here from the expected header, command byte and data. The set commands come
 * from one table and run in sequence on a single simulator, so the table's order is also the order
 * of its log. The state test goes the other way: it loads known values from a file and checks the
 * text and JSON the tool makes of them. Setting the IP address is tested apart from the two-link
 * tests, because the tool refuses it over the serial line.
 */
#include <gtest/gtest.h>

#include "cli_support.h"
#include "protocol/frame.h"

namespace kv::cli_test {
namespace {

// The unnamed namespace keeps this type local, so another test file can have an enum with the same
// name.
enum class Over { Udp, Pty };

// The form must match the simulator's log exactly: two upper-case digits a byte, with one space
// between bytes and none at the ends. No bytes give an empty string.
std::string hex_of(const Bytes& bytes) {
    std::string out;
    // Room for a space, two digits and the terminating null.
    char part[4];
    for (std::uint8_t b : bytes) {
        std::snprintf(part, sizeof part, out.empty() ? "%02X" : " %02X", b);
        out += part;
    }
    return out;
}

struct SetCase {
    // The words after "multiviewer"; the link's options are added when the case runs.
    std::vector<std::string> args;
    std::uint8_t command;
    // The order of the bytes can differ from the order of the arguments: "source 3 12" sends {12,
    // 3}, the source before the window. In the colour commands the first byte is the window, with
    // 0 for all of them. The UMD text follows an eight-byte lead as UTF-16, low byte first, so
    // U+6444 goes out as 44 64 and the "2" as 32 00.
    Bytes data;
    const char* logged;  // how the simulator decodes what it received
    const char* said;    // what the tool says it sent
};

// Every set command of the multiviewer, each once.
const std::vector<SetCase> kSetCases{
    {{"layout", "9"}, 0x33, {9}, "0x33 set layout: 9 windows", "layout 9 windows"},
    {{"source", "3", "12"},
     0x34,
     {12, 3},
     "0x34 set window source: source 12, window 3",
     "window 3 source 12"},
    {{"umd-text", "2", "摄像机 2"},
     0x1E,
     {2, 1, 0, 1, 0, 1, 0, 1, 0x44, 0x64, 0xCF, 0x50, 0x3A, 0x67, 0x20, 0x00, 0x32, 0x00},
     // The simulator's log shows bytes outside ASCII escaped.
     R"(0x1E UMD text: window 2, "\xE6\x91\x84\xE5\x83\x8F\xE6\x9C\xBA 2")",
     "window 2 UMD text \"摄像机 2\""},
    {{"umd", "off"}, 0x36, {0}, "0x36 UMD display: off", "UMD display off"},
    {{"color", "umd-text", "Yellow"},
     0x3B,
     {0, 6},
     "0x3B UMD text colour: all windows, colour 6 (Yellow)",
     "UMD text colour Yellow, every window"},
    {{"color", "umd-back", "lightblue", "--window", "7"},
     0x3C,
     {7, 10},
     "0x3C UMD background colour: window 7, colour 10 (LightBlue)",
     "UMD background colour LightBlue, window 7"},
    {{"color", "resolution-text", "3", "--window", "16"},
     0x3D,
     {16, 3},
     "0x3D resolution text colour: window 16, colour 3 (Magenta)",
     "resolution text colour Magenta, window 16"},
    {{"color", "resolution-back", "HalfTrans", "--window", "all"},
     0x3E,
     {0, 15},
     "0x3E resolution background colour: all windows, colour 15 (HalfTrans)",
     "resolution background colour HalfTrans, every window"},
    {{"resolution", "720p50"},
     0x19,
     {0, 6},
     "0x19 output resolution: code 6 (720p50)",
     "resolution 720p50"},
    {{"resolution-display", "on"},
     0x3A,
     {1},
     "0x3A resolution display: on",
     "resolution display on"},
    {{"meter", "off"}, 0x37, {0}, "0x37 audio meter: off", "audio meter off"},
    {{"audio-source", "16"}, 0x39, {16}, "0x39 audio source: channel 16", "audio source 16"},
    {{"border", "off"}, 0x3F, {0}, "0x3F window border: off", "border off"},
    {{"lock", "on"}, 0x50, {1}, "0x50 lock: on", "lock on"},
    {{"defaults"}, 0x38, {0}, "0x38 restore defaults", "restore defaults"},
};

class MultiviewerOver : public testing::TestWithParam<Over> {
protected:
    bool udp() const { return GetParam() == Over::Udp; }
    std::vector<std::string> at(const Simulator& sim) const {
        return udp() ? sim.over_udp() : sim.over_pty();
    }
    // The header the panel gives a multiviewer: the record's type and number
    // (0xA1 / 1 for one given by address, 00 / 00 for the one on a serial line).
    Bytes frame(std::uint8_t command, const Bytes& data) const {
        // Only the three header values depend on the link; the command and data are the same on
        // both. Empty data, as in the state read, gives a length of 0.
        return udp() ? build_frame(0xA1, 0x01, 1, command, data.data(), data.size())
                     : build_frame(0x00, 0x00, 0, command, data.data(), data.size());
    }
};

TEST_P(MultiviewerOver, EverySetCommandArrivesAsThePanelSendsIt) {
    Simulator sim({"--multiviewer", "--udp", "127.0.0.1:0", "--pty"});
    ASSERT_TRUE(sim.ready());
    // The simulator is not restarted between cases, so entry i belongs to case i only while each
    // command sends exactly one request.
    for (std::size_t i = 0; i < kSetCases.size(); ++i) {
        const SetCase& c = kSetCases[i];
        const CliRun run = run_cli(joined(joined({"multiviewer"}, c.args), at(sim)));
        EXPECT_EQ(run.exit_code, 0) << c.said << ": " << run.err;
        EXPECT_EQ(run.out, std::string("sent: ") + c.said + "\n");
        const auto log = sim.log(i + 1);
        // Stops before log[i] is read if the request did not arrive in time or more than one did.
        ASSERT_EQ(log.size(), i + 1) << c.said;
        EXPECT_EQ(log[i].hex, hex_of(frame(c.command, c.data))) << c.said;
        EXPECT_EQ(log[i].description, c.logged);
    }
}

// The whole state read back: text and JSON say what the unit holds.
TEST_P(MultiviewerOver, StateIsReadBackWhole) {
    // Lists run from window 1 to window 16, and the number in "umd.4" counts from 1 as well.
    // Window 4 therefore gets source 13, background colour 3 (Magenta) and the text.
    TempFile state("mv.state",
                   "window_count = 6\nresolution_code = 13\nlock = 1\nborder_enable = 0\n"
                   "audio_source = 5\numd.4 = 十六画面\numd_back_color = 0 1 2 3 4 5 6 7 8 9 10 "
                   "11 12 13 14 15\nwindow_source = 16 15 14 13 12 11 10 9 8 7 6 5 4 3 2 1\n");
    Simulator sim({"--multiviewer", "--state", state.path, "--udp", "127.0.0.1:0", "--pty"});
    ASSERT_TRUE(sim.ready());

    // "mv" is accepted as a short form; the JSON below still reports the command as "multiviewer
    // state".
    const CliRun text = run_cli(joined({"mv", "state"}, at(sim)));
    ASSERT_EQ(text.exit_code, 0) << text.err;
    // Searching backwards from position 0 can match only at the start, so this checks the first
    // three lines and their order.
    EXPECT_EQ(
        text.out.rfind("layout_windows: 6\nresolution: 1080p25\nresolution_display: off\n", 0), 0u)
        << text.out;
    // The newline in front ties the match to the start of a line, so a longer field name ending in
    // "lock" would not pass.
    EXPECT_NE(text.out.find("\nlock: on\n"), std::string::npos) << text.out;
    EXPECT_NE(text.out.find("window 4: source 13, umd_text \"十六画面\", umd_text_color White, "
                            "umd_back_color Magenta,"),
              std::string::npos)
        << text.out;

    const CliRun run = run_cli(joined({"mv", "state", "--json"}, at(sim)));
    ASSERT_EQ(run.exit_code, 0) << run.err;
    const Json j = run.json();
    ASSERT_TRUE(j.is_object()) << run.out;
    EXPECT_EQ(j["tool"], "korvelin-cli");
    EXPECT_EQ(j["schema"], 1);
    EXPECT_EQ(j["command"], "multiviewer state");
    EXPECT_EQ(j["exit"], "ok");
    const Json& s = j["result"]["state"];
    EXPECT_EQ(s["kind"], "korvelin-multiviewer-state");
    EXPECT_EQ(s["layout_windows"], 6);
    EXPECT_EQ(s["resolution"], "1080p25");
    EXPECT_EQ(s["lock"], true);
    EXPECT_EQ(s["border"], false);
    EXPECT_EQ(s["audio_source"], 5);
    // The indexes below count from 0, so [3] is window 4 and [15] is window 16; the size has to be
    // known before they are used.
    ASSERT_EQ(s["windows"].size(), 16u);
    EXPECT_EQ(s["windows"][3]["umd_text"], "十六画面");
    EXPECT_EQ(s["windows"][15]["umd_back_color"], "HalfTrans");
    EXPECT_EQ(s["windows"][15]["source"], 1);
    const auto log = sim.log(2);
    ASSERT_EQ(log.size(), 2u);
    // Entry 0 belongs to the text run and entry 1 to the JSON run. The read is command 0x32
    // without data.
    EXPECT_EQ(log[1].hex, hex_of(frame(0x32, {})));
}

INSTANTIATE_TEST_SUITE_P(Links, MultiviewerOver, testing::Values(Over::Udp, Over::Pty),
                         [](const auto& info) {
                             return std::string(info.param == Over::Udp ? "Udp" : "Pty");
                         });

// The IP settings always go over the network, in the set-IP frame.
TEST(MultiviewerSetIp, GoesOverTheNetworkOnly) {
    // Both front ends are opened because the refusal further down needs a working serial path.
    Simulator sim({"--multiviewer", "--udp", "127.0.0.1:0", "--pty"});
    ASSERT_TRUE(sim.ready());
    const CliRun run = run_cli(
        joined({"mv", "set-ip", "192.168.1.20", "255.255.0.0", "192.168.1.1"}, sim.over_udp()));
    ASSERT_EQ(run.exit_code, 0) << run.err;
    EXPECT_EQ(run.out,
              "sent: IP address 192.168.1.20, subnet mask 255.255.0.0, gateway 192.168.1.1\n");
    const auto log = sim.log(1);
    ASSERT_EQ(log.size(), 1u);
    // The twelve data bytes are the address, the mask and the gateway, four each in written order;
    // 192.168 is C0 A8. The temporary Bytes lives until the whole expression ends, so its pointer
    // stays valid while the frame is built.
    EXPECT_EQ(
        log[0].hex,
        hex_of(build_frame(0xA1, 0x01, 1, 0x05,
                           Bytes{0xC0, 0xA8, 1, 20, 255, 255, 0, 0, 0xC0, 0xA8, 1, 1}.data(), 12)));

    // The same arguments that worked over UDP now end with exit code 2, so the link alone is the
    // reason for the refusal.
    const CliRun serial = run_cli(
        joined({"mv", "set-ip", "192.168.1.20", "255.255.0.0", "192.168.1.1"}, sim.over_pty()));
    EXPECT_EQ(serial.exit_code, 2);
    EXPECT_NE(serial.err.find("set-ip goes over the network only"), std::string::npos);

    const CliRun bad = run_cli(
        joined({"mv", "set-ip", "192.168.1.255", "255.255.255.0", "192.168.1.1"}, sim.over_udp()));
    EXPECT_EQ(bad.exit_code, 2);
    EXPECT_NE(bad.err.find("korvelin-cli: "), std::string::npos) << bad.err;
}

}  // namespace
}  // namespace kv::cli_test
