#include <unistd.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTcpServer>
#include <QTcpSocket>
#include <QUdpSocket>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "loopback_bench.h"
#include "tsl_umd/tsl_packet.h"

// Through the real gateway, as a separate program on loopback: a
// router-protocol take from its client to its routing text at the
// switcher, and a TSL 5.0 label datagram to its UMD frame at the multiviewer,
// each against a bare loopback TCP round trip (QTcpSocket both ends) in the
// same run. The devices are bare UDP sockets in this process that time each
// datagram's arrival on the sender's clock.
namespace {

namespace tsl = kv::tsl;

using namespace kv::bench;
constexpr int kRounds = 200;

// A device as the gateway sees it: a UDP socket at its address that times
// every datagram as it arrives (in this process, so the clock is the same as
// the sender's). It answers nothing: the gateway does not need an answer to
// send a take or a label.
struct TimedDevice {
    explicit TimedDevice(const char* address) {
        socket.bind(QHostAddress(QString(address)), 0);
        QObject::connect(&socket, &QUdpSocket::readyRead, [this] {
            while (socket.hasPendingDatagrams()) {
                QByteArray datagram(static_cast<int>(socket.pendingDatagramSize()), '\0');
                socket.readDatagram(datagram.data(), datagram.size());
                received.push_back({datagram, Clock::now()});
            }
        });
    }
    int port() const { return socket.localPort(); }
    // When a datagram holding `bytes` arrived, waiting for it.
    bool wait_for_datagram(const QByteArray& bytes, Clock::time_point& at) {
        return wait_for([&] {
            for (const auto& [datagram, when] : received) {
                if (datagram.contains(bytes)) {
                    at = when;
                    return true;
                }
            }
            return false;
        });
    }
    QUdpSocket socket;
    std::vector<std::pair<QByteArray, Clock::time_point>> received;
};

// 32 bytes to an echo server and back, both Qt sockets in this event loop.
std::vector<double> qt_tcp_round_trips() {
    QTcpServer server;
    server.listen(QHostAddress::LocalHost, 0);
    QTcpSocket* peer = nullptr;
    QObject::connect(&server, &QTcpServer::newConnection, [&] {
        peer = server.nextPendingConnection();
        QObject::connect(peer, &QTcpSocket::readyRead, [&] { peer->write(peer->readAll()); });
    });
    QTcpSocket client;
    client.setSocketOption(QAbstractSocket::LowDelayOption, 1);
    client.connectToHost(QHostAddress::LocalHost, server.serverPort());
    wait_for([&] { return peer != nullptr; });
    std::vector<double> times;
    QByteArray got;
    QObject::connect(&client, &QTcpSocket::readyRead, [&] { got += client.readAll(); });
    for (int i = 0; i < kRounds; ++i) {
        got.clear();
        const auto start = Clock::now();
        client.write(QByteArray(32, 'x'));
        wait_for([&] { return got.size() >= 32; });
        times.push_back(ms_since(start, Clock::now()));
    }
    return times;
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const int router_port = free_tcp_port();
    const int tsl_port = free_tcp_port();
    TimedDevice switcher("127.0.0.1");
    TimedDevice multiviewer("127.0.0.2");
    const int switcher_port = switcher.port();
    const int multiviewer_port = multiviewer.port();

    // Two gateways, one per device, since every device of one gateway shares its
    // device port.
    const QString dir = QDir::tempPath();
    auto write_config = [&](const QString& name, const QString& text) {
        const QString path = dir + QString("/kv-gateway-bench-%1-%2.json").arg(getpid()).arg(name);
        QFile file(path);
        file.open(QIODevice::WriteOnly);
        file.write(text.toUtf8());
        return path;
    };
    const QString router_config =
        write_config("router", QString(R"({"switchers": [{"name": "studio", "ip": "127.0.0.1",
            "router_port": %1, "read_back_interval_ms": 0}], "local_port": 0,
            "device_port": %2})")
                                   .arg(router_port)
                                   .arg(switcher_port));
    const QString labels_config =
        write_config("labels", QString(R"({"multiviewers": [{"name": "wall", "ip": "127.0.0.2"}],
            "local_port": 0, "device_port": %1, "tsl": {"v5_udp_port": %2,
            "screens": [{"screen": 0, "multiviewer": "wall"}]}})")
                                   .arg(multiviewer_port)
                                   .arg(tsl_port));
    QProcess router_gateway;
    QProcess labels_gateway;
    router_gateway.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    labels_gateway.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    router_gateway.start(KV_GATEWAY_PROGRAM, {"--config", router_config});
    labels_gateway.start(KV_GATEWAY_PROGRAM, {"--config", labels_config});
    Clock::time_point at;
    // Each gateway asks its device once at start.
    if (!wait_for([&] { return !switcher.received.empty() && !multiviewer.received.empty(); })) {
        std::fprintf(stderr, "the gateways did not ask their devices\n");
        return 1;
    }

    QTcpSocket client;
    client.setSocketOption(QAbstractSocket::LowDelayOption, 1);
    client.connectToHost(QHostAddress::LocalHost, static_cast<quint16>(router_port));
    QByteArray received;
    QObject::connect(&client, &QTcpSocket::readyRead, [&] { received += client.readAll(); });
    if (!wait_for([&] { return received.contains("END PRELUDE:"); })) {
        std::fprintf(stderr, "no prelude from the gateway\n");
        return 1;
    }
    std::vector<double> take_to_text;
    for (int i = 0; i < kRounds; ++i) {
        const int input = i % 8;
        switcher.received.clear();
        const auto start = Clock::now();
        client.write(QString("VIDEO OUTPUT ROUTING:\n7 %1\n\n").arg(input).toUtf8());
        const QByteArray text = QString("%1V8.").arg(input + 1).toUtf8();
        if (!switcher.wait_for_datagram(text, at)) {
            std::fprintf(stderr, "round %d: %s never reached the switcher\n", i, text.constData());
            return 1;
        }
        take_to_text.push_back(ms_since(start, at));
        // The gateway answers once its link's pause after the text is over; the
        // next take is timed from a quiet link, as an operator's would be.
        wait_for([&] { return received.count("ACK\n\n") > i; });
    }

    QUdpSocket sender;
    std::vector<double> packet_to_frame;
    for (int i = 0; i < kRounds; ++i) {
        tsl::V5Packet packet;
        const std::string label = "CAM " + std::to_string(i);
        packet.messages.push_back({0, tsl::Tally::Off, tsl::Tally::Off, tsl::Tally::Off, 3,
                                   std::u16string(label.begin(), label.end())});
        const auto bytes = tsl::build_v5(packet, /*utf16=*/false);
        multiviewer.received.clear();
        const auto start = Clock::now();
        sender.writeDatagram(reinterpret_cast<const char*>(bytes.data()),
                             static_cast<qint64>(bytes.size()), QHostAddress::LocalHost,
                             static_cast<quint16>(tsl_port));
        // The frame carries the label as UTF-16LE.
        QByteArray utf16;
        for (char c : label) {
            utf16.append(c).append('\0');
        }
        if (!multiviewer.wait_for_datagram(utf16, at)) {
            std::fprintf(stderr, "round %d: the label never reached the multiviewer\n", i);
            return 1;
        }
        packet_to_frame.push_back(ms_since(start, at));
        // Past the link's pause after the frame, so each label meets a quiet link.
        const auto quiet = Clock::now() + std::chrono::milliseconds(30);
        wait_for([&] { return Clock::now() >= quiet; });
    }

    const std::vector<double> reference = qt_tcp_round_trips();
    std::printf("machine: %u cores\n", std::thread::hardware_concurrency());
    print("router take -> its text at the switcher", take_to_text);
    print("TSL 5.0 datagram -> its frame at the multiviewer", packet_to_frame);
    print("reference: loopback TCP round trip (Qt both ends)", reference);
    std::printf("ratios to the reference (medians): take %.1f, label %.1f\n",
                median(take_to_text) / median(reference),
                median(packet_to_frame) / median(reference));
    router_gateway.terminate();
    labels_gateway.terminate();
    router_gateway.waitForFinished(5000);
    labels_gateway.waitForFinished(5000);
    QFile::remove(router_config);
    QFile::remove(labels_config);
    return 0;
}
