#include <QCoreApplication>
#include <cstdio>

#include "app/device_search.h"
#include "bench_rig.h"
#include "multiview/multiview_read_back.h"
#include "support/pty_pair.h"
#include "support/trace.h"

// CPU time the process spends while the panel waits for devices that never
// answer, against a wait that spins on the clock for as long, in the same run.
// The waits sleep in the operating system; the goal is under 1% of one core.
namespace {

using namespace kv;

class NoView final : public SearchView {
public:
    void close_page() override {}
    bool list_has_entries() override { return false; }
    void clear_list() override {}
    void insert_entry(int, const std::string&) override {}
    void show_status(const std::string&) override {}
    void select_first_entry() override {}
    void open_device_page() override {}
};

struct Cost {
    double wall_ms;
    double cpu_ms;
    double core_percent() const { return wall_ms > 0 ? 100.0 * cpu_ms / wall_ms : 0; }
};

template <typename Wait>
Cost measure(Wait wait) {
    const auto wall0 = bench::now_us();
    const auto cpu0 = bench::process_cpu_us();
    wait();
    return {(bench::now_us() - wall0) / 1000.0, (bench::process_cpu_us() - cpu0) / 1000.0};
}

void report(const char* name, const Cost& cost, const Cost& spin) {
    std::printf("%-32s wall %8.1f ms  cpu %7.2f ms  %6.3f %% of a core  spin/this %8.1fx\n", name,
                cost.wall_ms, cost.cpu_ms, cost.core_percent(),
                cost.core_percent() > 0 ? spin.core_percent() / cost.core_percent() : 0.0);
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    set_trace_sink([](std::string_view) {});

    // Reference: the same kind of wait done by looking at the clock in a loop.
    const Cost spin = measure([] {
        const auto end = bench::now_us() + 2000000;
        while (bench::now_us() < end) {
        }
    });

    bench::Rig search_rig;
    search_rig.services.udp.local_port = bench::free_udp_port();
    search_rig.services.udp.device_port = bench::free_udp_port();  // nobody there
    NoView view;
    const Cost search = measure([&] { network_search(search_rig.state, search_rig.links, view); });

    bench::Rig line_rig;
    test::PtyPair silent_unit;
    line_rig.state.m_eState = kModeSerial;
    line_rig.state.m_device_list_source = DeviceListSource::Serial;
    line_rig.state.m_found_count = 1;
    line_rig.state.m_device_index = 0;
    if (!silent_unit.valid() ||
        !line_rig.links.serial.port().open_port(silent_unit.slave_path(), 115200)) {
        std::fprintf(stderr, "no pseudo-terminal\n");
        return 1;
    }
    const Cost read_back = measure([&] { read_back_multiview(line_rig.session()); });

    std::printf("%-32s wall %8.1f ms  cpu %7.2f ms  %6.3f %% of a core\n", "spin (reference)",
                spin.wall_ms, spin.cpu_ms, spin.core_percent());
    report("search, no replies (2 s)", search, spin);
    report("multiviewer serial read-back (5 s)", read_back, spin);
    return 0;
}
