/*
 * Sends a fixed series of reply datagrams over a real loopback socket and checks which of them the
 * network search turns into list entries. A helper thread binds a port, waits for the search's
 * request and answers its sender in the given order. The responder has to exist before the scan,
 * because its port must first be stored in services.udp; its destructor joins the thread when the
 * test ends.
 */
#include <gtest/gtest.h>

#include <QLabel>
#include <thread>

#include "protocol/frame.h"
#include "search_support.h"
#include "support/hex.h"

namespace kv::ui {
namespace {

// A stand-in that answers a discovery request with exactly the datagrams given,
// in order, from 127.0.0.1.
class RawResponder {
public:
    explicit RawResponder(std::vector<std::vector<std::uint8_t>> replies)
        : replies_(std::move(replies)) {
        port_ = test::free_udp_port();
        // Started in the body, when mutex_, ready_ and bound_ already exist; they are declared
        // after thread_, so an initialiser would start it too early.
        thread_ = std::thread([this] { run(); });
        // The socket is bound inside the thread; wait until it is.
        std::unique_lock<std::mutex> lock(mutex_);
        ready_.wait(lock, [this] { return bound_; });
    }
    // The join ends even if no request comes, because run() gives up after 5 seconds.
    ~RawResponder() { thread_.join(); }
    std::uint16_t port() const { return port_; }

private:
    void run() {
        QUdpSocket socket;
        const bool ok = socket.bind(QHostAddress(QHostAddress::LocalHost), port_);
        {
            std::lock_guard<std::mutex> lock(mutex_);
            // Set even when the bind failed, or the constructor would wait for ever.
            bound_ = true;
        }
        ready_.notify_all();
        if (!ok || !socket.waitForReadyRead(5000)) {
            return;
        }
        QHostAddress from;
        quint16 from_port = 0;
        QByteArray request(static_cast<int>(socket.pendingDatagramSize()), 0);
        socket.readDatagram(request.data(), request.size(), &from, &from_port);
        for (const auto& reply : replies_) {
            socket.writeDatagram(reinterpret_cast<const char*>(reply.data()),
                                 static_cast<qint64>(reply.size()), from, from_port);
            // No event loop runs in this thread, so each datagram is pushed out before the next.
            socket.waitForBytesWritten(1000);
        }
    }

    std::vector<std::vector<std::uint8_t>> replies_;
    std::uint16_t port_ = 0;
    std::thread thread_;
    std::mutex mutex_;
    std::condition_variable ready_;
    bool bound_ = false;
};

class RawReplies : public testing::Test, protected test::PanelFixture {};

TEST_F(RawReplies, EachReplyIsTakenOrLeftByTheSearchsRules) {
    using kv::test::from_hex;
    // The 26-byte reply of switcher AB, number 3, checksum bytes left as 00 00.
    const auto ab =
        from_hex("A5 6C 1A 00 82 03 01 00 00 00 00 00 00 00 00 00 FF 00 41 42 2D 00 2D 00 00 AE");
    auto multiviewer = ab;
    // Only the type byte changes; 0x82 becomes 0xA1, and that alone keeps this reply out.
    multiviewer[4] = 0xA1;
    // Two markers: two entries with the same address, the second name longer.
    const std::vector<std::uint8_t> two_names_data = {0,   'C', 'D', '-', 'x', '-',
                                                      'E', 'F', '-', 0,   '-'};
    auto two_names = build_frame(0x82, 7, 1, 0xFF, two_names_data.data(), two_names_data.size());
    // Longer than a discovery reply can be: left, whatever it holds.
    std::vector<std::uint8_t> long_data(200, 'Z');
    long_data[0] = 0;
    long_data[5] = '-';
    long_data[7] = '-';
    auto too_long = build_frame(0x82, 9, 1, 0xFF, long_data.data(), long_data.size());
    const auto short_reply =
        from_hex("A5 6C 15 00 82 03 01 00 00 00 00 00 00 00 00 00 FF 00 00 00 AE");
    const auto junk = from_hex("01 02 03");

    RawResponder responder({junk, multiviewer, too_long, short_reply, ab, two_names});
    services.udp.device_port = responder.port();
    QTest::mouseClick(window().scan_button(), Qt::LeftButton);

    // The first four replies leave nothing; AB fills record 0, and the frame with number 7 fills
    // records 1 and 2.
    EXPECT_EQ(entries(), (QStringList{"AB_127.0.0.1", "CD_127.0.0.1", "CD-x-EF_127.0.0.1"}));
    EXPECT_EQ(window().status_text()->text(), "Connected - 3 ");
    EXPECT_EQ(state.m_device_list[0].device_number, 3);
    EXPECT_EQ(state.m_device_list[0].device_type, 0x82);
    EXPECT_EQ(state.m_device_list[1].device_number, 7);
    EXPECT_EQ(state.m_device_list[2].address_text(), "127.0.0.1");
    EXPECT_TRUE(state.m_device_list[3].address_text().empty());
}

}  // namespace
}  // namespace kv::ui
