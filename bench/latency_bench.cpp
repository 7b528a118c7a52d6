#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <QCoreApplication>
#include <atomic>
#include <cstdio>
#include <functional>
#include <thread>

#include "bench_rig.h"
#include "matrix/route_read_back.h"
#include "multiview/multiview_read_back.h"
#include "sim/matrix_device.h"
#include "sim/multiviewer_device.h"
#include "support/pty_pair.h"
#include "support/raw_udp.h"
#include "support/trace.h"

// From a reply leaving the device to the record holding it, for the route
// read-back and the multiviewer's get-all-data, over loopback UDP and a
// pseudo-terminal; against a bare round trip on the same kind of link in the
// same run. Medians of many rounds.
namespace {

using namespace kv;
using test::PtyPair;
using test::RawUdp;

// Rounds for each applied figure. The much quicker bare round trips take five times as many, 200.
constexpr int kRounds = 40;

Bytes route_reply(sim::Link link) {
    return sim::build_route_reply(sim::MatrixDevice{}, link);
}
Bytes all_data_reply(sim::Link link) {
    return sim::build_all_data_reply(sim::MultiviewerDevice{}, link);
}

// Bare UDP round trip: 20 bytes out, 20 bytes echoed back.
double udp_round_trip_us() {
    const std::uint16_t echo_port = bench::free_udp_port();
    // The client binds to port 0 and gets whatever port the system picks, so the server answers to
    // the sender address that came with each datagram.
    RawUdp server(bench::kLoopback, echo_port), client(bench::kLoopback, 0);
    std::atomic<bool> stop{false};
    std::thread far([&] {
        // The receive has a time limit so the loop gets back to the stop flag when nothing
        // arrives; otherwise the join below could wait forever.
        while (!stop) {
            if (auto d = server.receive(100))
                server.send(d->first, d->second);
        }
    });
    const auto to = RawUdp::endpoint(bench::kLoopback, echo_port);
    const Bytes ping(20, 0x55);
    std::vector<double> samples;
    for (int i = 0; i < kRounds * 5; ++i) {
        const auto t0 = bench::now_us();
        client.send(ping, to);
        // A lost datagram leaves no sample, so a timeout does not enter the median as a round
        // trip.
        if (client.receive(1000))
            samples.push_back(static_cast<double>(bench::now_us() - t0));
    }
    stop = true;
    far.join();
    return bench::median(samples);
}

// Bare pty round trip: 20 bytes written at the port's side, echoed by the device.
double pty_round_trip_us() {
    PtyPair line;
    // O_NOCTTY keeps the pseudo-terminal from becoming the controlling terminal of this process.
    const int port = ::open(line.slave_path().c_str(), O_RDWR | O_NOCTTY);
    std::atomic<bool> stop{false};
    std::thread far([&] {
        while (!stop) {
            auto got = line.read_master(20, std::chrono::milliseconds(100));
            if (!got.empty())
                line.write_master(got);
        }
    });
    std::vector<double> samples;
    const Bytes ping(20, 0x55);
    for (int i = 0; i < kRounds * 5; ++i) {
        const auto t0 = bench::now_us();
        // A failed or short write ends the measuring, and the median comes from the rounds done so
        // far.
        if (::write(port, ping.data(), ping.size()) != 20)
            break;
        std::size_t have = 0;
        std::uint8_t in[64];
        // A terminal may hand the echo over in pieces, say 12 bytes and then 8, so the reads are
        // added up to 20.
        while (have < 20) {
            pollfd p{port, POLLIN, 0};
            if (::poll(&p, 1, 1000) <= 0)
                break;
            const auto n = ::read(port, in, sizeof in);
            if (n <= 0)
                break;
            have += static_cast<std::size_t>(n);
        }
        samples.push_back(static_cast<double>(bench::now_us() - t0));
    }
    stop = true;
    far.join();
    ::close(port);
    return bench::median(samples);
}

// A device on loopback answering every request at once; the time its reply
// left is kept for the round.
double udp_applied_us(const Bytes& reply, const std::function<bool(bench::Rig&)>& read,
                      std::uint8_t type, int delay_ms) {
    bench::Rig rig;
    rig.services.udp.local_port = bench::free_udp_port();
    rig.services.udp.device_port = bench::free_udp_port();
    rig.state.m_eState = kModeNetwork;
    rig.state.m_device_list_source = DeviceListSource::Network;
    // Entry 0 is filled in by hand as a search would leave it: one device found, and that one
    // selected.
    rig.state.m_device_list[0].set_address_text("127.0.0.1");
    rig.state.m_device_list[0].device_type = type;
    rig.state.m_device_list[0].device_number = 1;
    rig.state.m_found_count = 1;
    rig.state.m_device_index = 0;
    // Bound before the thread starts and before the first read, so the first request already finds
    // a socket to land in.
    RawUdp device(bench::kLoopback, rig.services.udp.device_port);
    std::atomic<std::int64_t> sent_at{0};
    std::atomic<bool> stop{false};
    std::thread far([&] {
        while (!stop) {
            if (auto request = device.receive(100)) {
                // The delay comes before the stamp and so stays out of the figure: with 30 ms of
                // delay and a read that returns 30.4 ms after the request, the sample is about 400
                // us.
                std::this_thread::sleep_for(std::chrono::milliseconds(delay_ms));
                // Stamped before the send, not after it, because the panel could otherwise finish
                // its read while the stamp of the previous round is still in place.
                sent_at = bench::now_us();
                device.send(reply, request->second);
            }
        }
    });
    std::vector<double> samples;
    for (int i = 0; i < kRounds; ++i) {
        // Only a read that reports success gives a sample. If none does, the median of the empty
        // list is 0.
        if (read(rig))
            samples.push_back(static_cast<double>(bench::now_us() - sent_at));
    }
    stop = true;
    far.join();
    return bench::median(samples);
}

double pty_applied_us(const Bytes& reply, const std::function<bool(bench::Rig&)>& read,
                      int delay_ms) {
    bench::Rig rig;
    PtyPair line;
    rig.state.m_eState = kModeSerial;
    rig.state.m_device_list_source = DeviceListSource::Serial;
    rig.state.m_found_count = 1;
    rig.state.m_device_index = 0;
    if (!rig.links.serial.port().open_port(line.slave_path(), 115200))
        return 0;
    std::atomic<std::int64_t> sent_at{0};
    std::atomic<bool> stop{false};
    std::thread far([&] {
        while (!stop) {
            if (!line.read_master(1, std::chrono::milliseconds(100)).empty()) {
                // The rest of the request, then the answer.
                line.read_master(19, std::chrono::milliseconds(2));
                std::this_thread::sleep_for(std::chrono::milliseconds(delay_ms));
                sent_at = bench::now_us();
                line.write_master(reply);
            }
        }
    });
    std::vector<double> samples;
    for (int i = 0; i < kRounds; ++i) {
        if (read(rig))
            samples.push_back(static_cast<double>(bench::now_us() - sent_at));
    }
    stop = true;
    far.join();
    return bench::median(samples);
}

// A bare time of 0 means no samples, and the ratio is then printed as 0.0 instead of dividing by
// zero. With 600 us applied and 50 us bare it prints 12.0x.
void row(const char* what, double applied_us, double bare_us) {
    std::printf("%-34s median %9.1f us   bare round trip %7.1f us   ratio %7.1fx\n", what,
                applied_us, bare_us, bare_us > 0 ? applied_us / bare_us : 0.0);
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    set_trace_sink([](std::string_view) {});
    const auto routes = [](bench::Rig& rig) {
        return read_routes(rig.session()) == AskOutcome::Taken;
    };
    // The multiviewer's read-back on the rig's link (network or serial, as the
    // round sets the connection mode).
    const auto all_data = [](bench::Rig& rig) {
        return read_back_multiview(rig.session()) == AskOutcome::Taken;
    };

    // At once: the reply lands during the pause the panel keeps after each
    // request, and waits for its end. After 30 ms: the panel is already waiting
    // in the operating system, so this is its own reaction time.
    const double udp_bare = udp_round_trip_us();
    const double pty_bare = pty_round_trip_us();
    for (int delay : {0, 30}) {
        std::printf("-- device answers %s\n", delay == 0 ? "at once" : "after 30 ms");
        row("UDP route read-back",
            udp_applied_us(route_reply(sim::Link::network), routes, 0x82, delay), udp_bare);
        row("UDP get-all-data",
            udp_applied_us(all_data_reply(sim::Link::network), all_data, 0xA1, delay), udp_bare);
        row("pty route read-back", pty_applied_us(route_reply(sim::Link::serial), routes, delay),
            pty_bare);
        row("pty get-all-data", pty_applied_us(all_data_reply(sim::Link::serial), all_data, delay),
            pty_bare);
    }
    return 0;
}
