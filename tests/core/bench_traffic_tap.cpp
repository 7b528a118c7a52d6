// What the traffic tap costs a transport call: with nobody listening it must
// not show beside the call itself. Run by hand:
//   build/tests/core/bench_traffic_tap
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QHostAddress>
#include <QUdpSocket>
#include <memory>

#include "transports/qt_udp_socket.h"
#include "traffic/traffic_lines.h"
#include "traffic/traffic_tap.h"

namespace {

using namespace kv;

// A serial port that moves nothing: only the call itself is left to measure.
class NullPort final : public SerialPort {
public:
    bool open(const std::string&, int) override { return true; }
    void close() override {}
    bool is_open() const override { return true; }
    // Reports the whole count as taken, so a caller sees a complete write although no byte goes
    // anywhere.
    long long write(const std::uint8_t*, std::size_t count) override {
        return static_cast<long long>(count);
    }
    long long bytes_waiting() override { return 0; }
    long long read(std::uint8_t*, std::size_t count) override {
        return static_cast<long long>(count);
    }
    void purge() override {}
    bool wait_readable(std::chrono::milliseconds) override { return false; }
};

// Looks at nothing but the data pointer, so tapped_recording measures making and handing over a
// record rather than using it.
class Discard final : public traffic::Recorder {
public:
    void record(const traffic::Record& r) override { benchmark::DoNotOptimize(r.bytes.data()); }
};

// A window-like listener: decodes each record into lines.
class Decode final : public traffic::Recorder {
public:
    void record(const traffic::Record& r) override {
        auto lines = maker.take(r);
        benchmark::DoNotOptimize(lines.data());
    }
    // One maker serves the listener for its whole life, so successive records pass through the
    // same object.
    traffic::LineMaker maker;
};

// Both benchmarks send these same 21 bytes. Keep this an array: sizeof supplies the count, and on
// a pointer it would give the pointer's size.
const std::uint8_t kFrame[] = {0xA5, 0x6C, 0x15, 0x00, 0xA1, 0x01, 0x00, 0x00, 0x00, 0x00, 0x00,
                               0x00, 0x00, 0x00, 0x00, 0x00, 0x33, 0x08, 0x04, 0x02, 0xAE};

enum class Listener { None, Discard, Decode };

void serial_write(benchmark::State& state, bool tapped, Listener listener) {
    // The port is declared after the tap and both listeners, so it is destroyed before them and a
    // tapped port does not outlive the tap it was given.
    traffic::Tap tap;
    Discard discard;
    Decode decode;
    if (listener == Listener::Discard)
        tap.set_recorder(&discard);
    if (listener == Listener::Decode)
        tap.set_recorder(&decode);
    // Held through the base class in both variants, so the plain run also pays for a call through
    // SerialPort and the difference is the wrapper alone.
    std::unique_ptr<SerialPort> port = std::make_unique<NullPort>();
    if (tapped)
        port = std::make_unique<traffic::TappedSerialPort>(std::move(port), tap);
    port->open("/dev/null-port", 9600);
    for (auto _ : state) {
        benchmark::DoNotOptimize(port->write(kFrame, sizeof kFrame));
    }
}
// The baseline: read the tapped rows against this one. Listener::None leaves the tap without a
// recorder.
BENCHMARK_CAPTURE(serial_write, plain, false, Listener::None);
BENCHMARK_CAPTURE(serial_write, tapped_nobody_listening, true, Listener::None);
BENCHMARK_CAPTURE(serial_write, tapped_recording, true, Listener::Discard);
BENCHMARK_CAPTURE(serial_write, tapped_recording_and_decoding, true, Listener::Decode);

// One datagram to a real loopback socket, which drains it as it goes.
void udp_send(benchmark::State& state, bool tapped) {
    QtDatagramSocketFactory qt_sockets;
    traffic::Tap tap;
    traffic::TappedSocketFactory tapped_sockets(qt_sockets, tap);
    // The cast gives both branches the base type; the conditional has no common type for the two
    // factories otherwise.
    DatagramSocketFactory& factory =
        tapped ? static_cast<DatagramSocketFactory&>(tapped_sockets) : qt_sockets;
    QUdpSocket sink;
    // Port 0 lets the system pick a free port, which localPort() then reports as the destination.
    sink.bind(QHostAddress(QHostAddress::LocalHost), 0);
    auto socket = factory.create();
    socket->bind({0x7F000001u, 0}, false);
    const Ipv4Endpoint to{0x7F000001u, sink.localPort()};
    char drain[64];
    for (auto _ : state) {
        benchmark::DoNotOptimize(socket->send_to(kFrame, sizeof kFrame, to));
        // Draining is kept out of the measured time. Without it the sink's receive buffer would
        // fill up over a long run.
        state.PauseTiming();
        sink.waitForReadyRead(100);
        while (sink.hasPendingDatagrams())
            sink.readDatagram(drain, sizeof drain);
        state.ResumeTiming();
    }
}
BENCHMARK_CAPTURE(udp_send, plain, false);
BENCHMARK_CAPTURE(udp_send, tapped_nobody_listening, true);

}  // namespace

int main(int argc, char** argv) {
    // Created first, so the Qt sockets of udp_send live and die while an application object
    // exists.
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
