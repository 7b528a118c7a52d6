#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "app/device_reread.h"
#include "app/selected_session.h"
#include "matrix/route_read_back.h"
#include "presets/preset_session.h"
#include "presets/route_labels.h"
#include "sim/matrix_device.h"
#include "sim/multiviewer_device.h"
#include "support/hex.h"
#include "support/memory_links.h"

namespace kv::presets {
namespace {

using test::to_hex;

constexpr std::uint32_t kTiedSwitcherAddress = 0x0A000005;  // 10.0.0.5
constexpr MatrixRow kRoutesStraight = {1, 2, 3, 4, 5, 6, 7, 8};

// An input name becomes a window's label; a name with a control character (kept
// by an older version, or read from a preset file) gives none.
TEST(LabelText, GivesNoneForANameWithAControlCharacter) {
    InputNames names = default_input_names();
    const char* refused[] = {"CAM\t1", "CAM 1\r\n", "\x7F", "ST\xC2\x85", "\x01"};
    for (const char* name : refused) {
        names[0] = name;
        EXPECT_EQ(label_text(names, 1), std::nullopt) << name;
        EXPECT_TRUE(labels_for_routes(kRoutesStraight, {{1, 1}}, names).empty()) << name;
    }
    names[0] =
        "CAM\xC2\xA0"
        "1";  // a no-break space is a character like any other
    EXPECT_EQ(label_text(names, 1), std::optional<std::u16string>(u"CAM\u00A01"));
}

// A switcher on the network and a multiviewer on the serial line, windows 4 and
// 9 tied to outputs 2 and 5, which carry inputs 2 and 5.
class LabelCharacters : public testing::Test, protected test::MemoryRig {
protected:
    LabelCharacters() {
        switcher = std::make_shared<sim::Device>(sim::MatrixDevice{});
        multiviewer = std::make_shared<sim::Device>(sim::MultiviewerDevice{});
        network.attach(switcher, kTiedSwitcherAddress);
        line.attach(multiviewer);
        list_device("10.0.0.5", 0x82, 0x01);
        EXPECT_TRUE(links.serial.port().open_port("memory", 115200));
        EXPECT_EQ(read_routes(session()), AskOutcome::Taken);
        presets.ties.multiviewer = {DeviceRecord{}, LinkKind::Serial};
        presets.ties.ties = {{4, 2}, {9, 5}};
    }
    LabelSend follow() {
        PresetDesk d{sessions,
                     selected_session(state, sessions),
                     selected_device_kind(state) == DeviceKind::Matrix,
                     state.m_input_names,
                     state.matrix_page,
                     state.multiview_page,
                     {}};
        return follow_routes(presets, d);
    }

    std::shared_ptr<sim::Device> switcher;
    std::shared_ptr<sim::Device> multiviewer;
    PresetSession presets;
};

// The window whose name holds a tab keeps its label; the other window's label
// goes out alone, byte for byte; once the name is mended its label follows.
TEST_F(LabelCharacters, ANameWithAControlCharacterLabelsNoWindow) {
    state.m_input_names.names[1] = "CAM\t2";
    state.m_input_names.names[4] = "Studio";

    EXPECT_EQ(follow(), LabelSend::Sent);
    EXPECT_EQ(to_hex(line.written),
              "A5 6C 28 00 00 00 00 00 00 00 00 00 00 00 00 00 1E 09 01 00 01 00 01 00 01"
              " 53 00 74 00 75 00 64 00 69 00 6F 00 DC 03 AE");
    EXPECT_EQ(multiviewer->multiviewer()->umd_text[3], u"SDI 4");
    EXPECT_EQ(multiviewer->multiviewer()->umd_text[8], u"Studio");
    EXPECT_TRUE(messages.shown.empty());

    line.written.clear();
    EXPECT_EQ(follow(), LabelSend::NothingToSend);
    EXPECT_TRUE(line.written.empty());

    state.m_input_names.names[1] = "CAM 2";
    EXPECT_EQ(follow(), LabelSend::Sent);
    EXPECT_EQ(to_hex(line.written),
              "A5 6C 26 00 00 00 00 00 00 00 00 00 00 00 00 00 1E 04 01 00 01 00 01 00 01"
              " 43 00 41 00 4D 00 20 00 32 00 80 02 AE");
    EXPECT_EQ(multiviewer->multiviewer()->umd_text[3], u"CAM 2");
}

}  // namespace
}  // namespace kv::presets
