// Labels sent by an independent TSL 5.0 client library (the tsl-umd-v5 npm
// package, run with Node) through the gateway to the simulated multiviewer,
// byte-exact at the unit. Skipped where Node or the package is not installed.
#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>

#include "gateway_support.h"
#include "protocol/commands.h"
#include "protocol/multiview_codec.h"
#include "support/hex.h"

namespace kv::gateway_test {
namespace {

std::string umd_frame(std::uint8_t window, std::u16string_view text) {
    const FrameHeader header{device_type::kMultiviewer, 1, link_flag::kNetwork};
    return test::to_hex(build_umd_text_frame(header, window, text).frame);
}

bool node_sender_installed() {
    return QFileInfo::exists(QStringLiteral(KV_TSL_NODE_DIR "/node_modules/tsl-umd-v5/index.js")) &&
           !QStandardPaths::findExecutable("node").isEmpty();
}

// One label from the library: udp or tcp, to the gateway on loopback.
bool send_with_library(const char* kind, int port, int index, const std::string& text) {
    QProcess node;
    node.setWorkingDirectory(QStringLiteral(KV_TSL_NODE_DIR));
    node.start("node",
               {QStringLiteral(KV_TSL_NODE_DIR "/send-tally.js"), kind, "127.0.0.1",
                QString::number(port), "0", QString::number(index), QString::fromStdString(text)});
    return node.waitForFinished(10'000) && node.exitStatus() == QProcess::NormalExit &&
           node.exitCode() == 0;
}

class GatewayTslLibrary : public testing::Test {
protected:
    void SetUp() override {
        if (!node_sender_installed()) {
            GTEST_SKIP() << "node or the tsl-umd-v5 package is not installed in " KV_TSL_NODE_DIR;
        }
        sim = std::make_unique<Simulator>(std::vector<std::string>{
            "--multiviewer", "--udp", "127.0.0.3:" + std::to_string(device_port)});
        gateway = std::make_unique<Gateway>(
            R"({"multiviewers": [{"name": "wall", "ip": "127.0.0.3"}], "local_port": 0,
                "device_port": )" +
            std::to_string(device_port) + R"(, "tsl": {"v5_udp_port": )" + std::to_string(udp) +
            R"(, "v5_tcp_port": )" + std::to_string(tcp) +
            R"(, "screens": [{"screen": 0, "multiviewer": "wall", "index_offset": 0}]}})");
        ASSERT_TRUE(gateway->wait_log("multiviewer wall at 127.0.0.3: read back"))
            << gateway->log();
    }

    std::vector<std::string> commands(std::size_t count) {
        return commands_after_start(*sim, count);
    }

    int device_port = test::free_udp_port();
    int udp = test::free_udp_port();
    int tcp = free_tcp_port();
    std::unique_ptr<Simulator> sim;
    std::unique_ptr<Gateway> gateway;
};

TEST_F(GatewayTslLibrary, ItsUdpAndTcpPacketsBecomeExactlyTheUmdTextFrames) {
    ASSERT_TRUE(send_with_library("udp", udp, 0, "CAM 1"));
    std::vector<std::string> expected{umd_frame(1, u"CAM 1")};
    EXPECT_EQ(commands(1), expected);

    // Over TCP with DLE/STX; the library sends UTF-8 without the UTF-16 flag.
    ASSERT_TRUE(send_with_library("tcp", tcp, 1, "演播室 2"));
    expected.push_back(umd_frame(2, u"演播室 2"));
    EXPECT_EQ(commands(2), expected);

    // A repeat sends nothing: the next command at the unit is the next label's.
    ASSERT_TRUE(send_with_library("udp", udp, 0, "CAM 1"));
    ASSERT_TRUE(send_with_library("udp", udp, 15, "CAM 16"));
    expected.push_back(umd_frame(16, u"CAM 16"));
    EXPECT_EQ(commands(3), expected);
}

}  // namespace
}  // namespace kv::gateway_test
