/*
 * Starts a simulated switcher and a gateway configured to reach it, then plays both clients of
 * that gateway: a TCP socket that sends takes and a web socket that listens as a page would. Both
 * sockets belong to the main thread, so their handlers stamp arrivals on one clock and share the
 * received text, messages and times with the round loop without locks. Each round clears that
 * shared state, writes one take and waits until both answers are in. The blocking reference runs
 * after the rounds, so its echo thread does not compete with them.
 */
#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkRequest>
#include <QProcess>
#include <QTcpServer>
#include <QTcpSocket>
#include <QWebSocket>
#include <algorithm>

#include <chrono>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>
#include "loopback_bench.h"

// From a router-protocol take's ACK at its client to the "switcher" message
// at a web page's channel: how long a browser lags behind the router clients.
// Against a bare loopback TCP round trip in the same run. The real gateway
// and simulator, as separate programs, on loopback.
namespace {

using namespace kv::bench;
// 200 takes make 25 full turns through the eight inputs; each reference run makes the same number
// of round trips.
constexpr int kRounds = 200;

// 32 bytes to an echo thread and back over loopback TCP, blocking.
double tcp_round_trip_ms() {
    const int server = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bind(server, reinterpret_cast<sockaddr*>(&address), sizeof address);
    listen(server, 1);
    // Port 0 let the kernel choose; reading the address back gives the client the real port. The
    // socket already listens, so connect can succeed before the echo thread reaches accept.
    socklen_t length = sizeof address;
    getsockname(server, reinterpret_cast<sockaddr*>(&address), &length);
    std::thread echo([server] {
        const int peer = accept(server, nullptr, nullptr);
        char buffer[64];
        ssize_t n;
        while ((n = recv(peer, buffer, sizeof buffer, 0)) > 0) {
            send(peer, buffer, static_cast<std::size_t>(n), 0);
        }
        close(peer);
    });
    const int client = socket(AF_INET, SOCK_STREAM, 0);
    connect(client, reinterpret_cast<sockaddr*>(&address), sizeof address);
    const int one = 1;
    // Without this, Nagle's algorithm could hold a small write back until earlier data is
    // acknowledged.
    setsockopt(client, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    std::vector<double> times;
    char bytes[32] = {};
    for (int i = 0; i < kRounds; ++i) {
        const auto start = Clock::now();
        send(client, bytes, sizeof bytes, 0);
        std::size_t got = 0;
        // TCP keeps no message boundaries, so the 32 bytes may come back in several pieces.
        while (got < sizeof bytes) {
            const ssize_t n = recv(client, bytes + got, sizeof bytes - got, 0);
            if (n <= 0) {
                break;
            }
            got += static_cast<std::size_t>(n);
        }
        times.push_back(ms_since(start, Clock::now()));
    }
    // Closing the client makes the echo thread's recv return 0 and ends its loop; joining first
    // would wait forever.
    close(client);
    echo.join();
    close(server);
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const int device_port = free_tcp_port();  // free for UDP too, as a rule on loopback
    const int router_port = free_tcp_port();
    const int web_port = free_tcp_port();

    QProcess sim;
    sim.start(KV_SIM_PROGRAM, {"--udp", QString("127.0.0.1:%1").arg(device_port)});
    // Holds the gateway back until the simulator has printed something, for at most five seconds.
    sim.waitForReadyRead(5000);
    QProcess gateway;
    // Standard output passes straight through, while standard error stays readable here for the
    // start-up check.
    gateway.setProcessChannelMode(QProcess::ForwardedOutputChannel);
    const QString config_path = QDir::tempPath() + QString("/kv-web-bench-%1.json").arg(getpid());
    {
        // The inner scope destroys the QFile, which flushes and closes it before the gateway is
        // started on that path.
        QFile config(config_path);
        config.open(QIODevice::WriteOnly);
        config.write(QString(R"({"switchers": [{"name": "studio", "ip": "127.0.0.1",
            "router_port": %1, "read_back_interval_ms": 0}], "local_port": 0,
            "device_port": %2, "web": {"enabled": true, "port": %3}})")
                         .arg(router_port)
                         .arg(device_port)
                         .arg(web_port)
                         .toUtf8());
    }
    gateway.start(KV_GATEWAY_PROGRAM, {"--config", config_path});
    QString log;
    wait_for([&] {
        // The text is accumulated because the awaited phrase can be split between two reads; it is
        // also what the failure message prints.
        log += QString::fromUtf8(gateway.readAllStandardError());
        return log.contains("routes read back");
    });

    // This argument is the Origin sent in the handshake; the address to connect to is given to
    // open().
    QWebSocket page(QString("http://127.0.0.1:%1").arg(web_port));
    std::vector<QJsonObject> messages;
    std::vector<Clock::time_point> arrived;
    QObject::connect(&page, &QWebSocket::textMessageReceived, [&](const QString& text) {
        // Stamped before the JSON is parsed, so parsing is not timed. arrived and messages grow
        // and are cleared together, so one index serves both.
        arrived.push_back(Clock::now());
        messages.push_back(QJsonDocument::fromJson(text.toUtf8()).object());
    });
    page.open(QUrl(QString("ws://127.0.0.1:%1/channel").arg(web_port)));
    QTcpSocket router;
    router.connectToHost(QHostAddress::LocalHost, static_cast<quint16>(router_port));
    router.setSocketOption(QAbstractSocket::LowDelayOption, 1);
    QByteArray received;
    Clock::time_point ack_at;
    QObject::connect(&router, &QTcpSocket::readyRead, [&] {
        received += router.readAll();
        if (received.contains("ACK\n\n")) {
            ack_at = Clock::now();
        }
    });
    if (!wait_for([&] { return !messages.empty() && received.contains("END PRELUDE:"); })) {
        std::fprintf(stderr, "the gateway did not start:\n%s\n", log.toUtf8().constData());
        return 1;
    }

    std::vector<double> ack_to_page;
    std::vector<double> take_to_ack;
    std::vector<double> take_to_page;
    for (int i = 0; i < kRounds; ++i) {
        // Neighbouring rounds ask for different inputs, so a late message about the previous take
        // cannot match: round 9 sends "7 1" and waits for routes[7] to be 2, while round 8 waited
        // for 1.
        const int input = i % 8;  // protocol numbers: the page reads input + 1
        received.clear();
        messages.clear();
        arrived.clear();
        // The zero time point stands for "no ACK yet" in the wait below.
        ack_at = {};
        const auto start = Clock::now();
        router.write(QString("VIDEO OUTPUT ROUTING:\n7 %1\n\n").arg(input).toUtf8());
        // Kept outside the wait so that each message is examined once. A match returns without
        // advancing it, so it stays on that message until the ACK is in, and then picks its
        // arrival time.
        std::size_t seen = 0;
        const bool done = wait_for([&] {
            for (; seen < messages.size(); ++seen) {
                if (messages[seen].value("type") == "switcher" &&
                    messages[seen].value("routes").toArray()[7].toInt() == input + 1) {
                    return ack_at != Clock::time_point{};
                }
            }
            return false;
        });
        if (!done) {
            std::fprintf(stderr, "round %d: no switcher message (or no ACK)\n", i);
            return 1;
        }
        take_to_ack.push_back(ms_since(start, ack_at));
        take_to_page.push_back(ms_since(start, arrived[seen]));
        // The message may be read before the ACK within one turn of the loop.
        ack_to_page.push_back(std::max(0.0, ms_since(ack_at, arrived[seen])));
    }
    std::printf("machine: %u cores\n", std::thread::hardware_concurrency());
    print("router take sent -> its ACK", take_to_ack);
    print("router take sent -> the page's message", take_to_page);
    print("ACK -> the page's \"switcher\" message", ack_to_page);
    std::vector<double> reference;
    for (int i = 0; i < 5; ++i) {
        // Each entry is already the median of a run on a fresh connection, so five medians are
        // printed, not 1000 single times.
        reference.push_back(tcp_round_trip_ms());
    }
    print("reference: bare loopback TCP round trip", reference);
    gateway.terminate();
    gateway.waitForFinished(5000);
    sim.terminate();
    sim.waitForFinished(5000);
    QFile::remove(config_path);
    return 0;
}
