// Writes (or checks) the fuzz targets' seed corpus: the protocol's own frames and
// texts, made by the panel's builders and by the simulator's, laid out as each
// target reads its input (fuzz_input.h).
//
//   kv_fuzz_corpus --write <dir>   rewrites <dir>/<target>/<seed> for every seed, and
//                                  removes the files no seed names there
//   kv_fuzz_corpus --check <dir>   exits 1 when <dir> differs from what --write makes
//
// scripts/make-fuzz-corpus.sh runs --write on tests/fuzz/corpus; the fuzz build's
// test suite runs --check, so a change to a builder shows up as a stale corpus.

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "backup/snapshot.h"
#include "backup/snapshot_file.h"
#include "fuzz/fuzz_input.h"
#include "protocol/commands.h"
#include "protocol/discovery.h"
#include "protocol/frame.h"
#include "protocol/matrix_texts.h"
#include "protocol/multiview_codec.h"
#include "sim/frame_rules.h"
#include "sim/matrix_device.h"
#include "sim/multiviewer_device.h"
#include "tsl_umd/tsl_packet.h"

namespace {

using namespace kv;
namespace fs = std::filesystem;
using Seeds = std::map<std::string, kv::Bytes>;  // "target/seed" -> bytes

constexpr std::uint8_t kNet = link_flag::kNetwork;
constexpr std::uint8_t kSerial = link_flag::kSerial;

Bytes cat(std::initializer_list<Bytes> parts) {
    Bytes out;
    for (const Bytes& p : parts) {
        out.insert(out.end(), p.begin(), p.end());
    }
    return out;
}

Bytes text_bytes(std::string_view text) {
    return Bytes(text.begin(), text.end());
}

sim::Link sim_link(std::uint8_t flag) {
    return flag == kNet ? sim::Link::network : sim::Link::serial;
}

Bytes discovery_reply(std::uint8_t type, std::uint8_t number, std::string_view name,
                      std::uint8_t flag) {
    return sim::build_discovery_reply(type, number, text_bytes(name), sim_link(flag));
}

// A multiviewer that is not in its factory state: Chinese and Latin texts, a
// 9-window layout, mixed sources and colours.
sim::MultiviewerDevice busy_multiviewer() {
    sim::MultiviewerDevice d;
    d.window_count = 9;
    d.resolution_code = 14;
    d.audio_source = 5;
    d.resolution_enable = 1;
    d.umd_text[0] = u"演播室 1";
    d.umd_text[1] = u"CAM-2";
    d.umd_text[2] = u"沥青路面";  // U+6CA5: A5 6C in the text, a head look-alike
    d.umd_text[3] = u"";
    d.umd_text[15] = u"sixteen units...";
    for (std::size_t k = 0; k < d.window_source.size(); ++k) {
        d.window_source[k] = static_cast<std::uint8_t>(16 - k);
        d.umd_text_color[k] = static_cast<std::uint8_t>(k % 16);
        d.umd_back_color[k] = static_cast<std::uint8_t>((k + 3) % 16);
    }
    d.lock = 1;
    return d;
}

Bytes all_data_reply(std::uint8_t flag, const sim::MultiviewerDevice& d = busy_multiviewer()) {
    return sim::build_all_data_reply(d, sim_link(flag));
}

Bytes route_reply(std::uint8_t flag) {
    sim::MatrixDevice m;
    m.routes = {3, 3, 1, 8, 5, 5, 2, 7};
    return sim::build_route_reply(m, sim_link(flag));
}

// Every request the panel sends, in one link's form.
std::vector<Bytes> panel_requests(std::uint8_t flag) {
    const FrameHeader mv{device_type::kMultiviewer, 1, flag};
    const FrameHeader serial_mv{0, 0, flag};  // a serial search leaves type and number 00
    std::array<std::uint8_t, frame::kSetIpLength> set_ip{};
    build_set_ip_frame(set_ip, {192, 168, 1, 10, 255, 255, 255, 0, 192, 168, 1, 1}, 0x82, 3);
    MatrixRow pending{};
    pending[0] = 3;
    pending[3] = 3;
    pending[7] = 3;
    return {
        build_discovery_request(flag),
        route_read_back_frame(flag == kNet ? 1 : 0),
        text_bytes(route_command_text(3, pending)),
        text_bytes(one_to_all_text(5)),
        text_bytes(one_to_one_text()),
        build_get_all_data_request(mv),
        build_set_layout_frame(mv, 9),
        build_window_source_frame(serial_mv, 5, 3),
        build_umd_text_frame(mv, 2, u"演播室 1").frame,
        build_umd_enable_frame(mv, 1),
        build_umd_text_color_frame(mv, 0, 7),
        build_umd_back_color_frame(mv, 4, 2),
        build_resolution_text_color_frame(mv, 16, 15),
        build_resolution_back_color_frame(mv, 1, 0),
        build_resolution_type_frame(mv, 11),
        build_resolution_enable_frame(mv, 0),
        build_audio_meter_frame(mv, 1),
        build_audio_source_frame(mv, 12),
        build_set_default_frame(mv),
        build_border_frame(mv, 0),
        build_lock_frame(mv, 1),
        Bytes(set_ip.begin(), set_ip.end()),
    };
}

void add(Seeds& seeds, const std::string& target, const std::string& name, std::uint8_t mode,
         const std::vector<std::size_t>& chunks, const Bytes& payload) {
    seeds[target + "/" + name] = fuzz::encode_input(mode, chunks, payload);
}

// The chunk sizes that deliver `parts` one each: datagrams, or reads.
std::vector<std::size_t> sizes_of(const std::vector<Bytes>& parts) {
    std::vector<std::size_t> sizes;
    for (const Bytes& p : parts) {
        sizes.push_back(p.size());
    }
    return sizes;
}

Seeds make_seeds() {
    Seeds s;
    const Bytes noise = text_bytes("\x01\x02junk\xA5\xA5\x6C\xFF noise");

    // The serial frame finder and dispatcher.
    for (std::uint8_t flag : {kNet, kSerial}) {
        const std::string link = flag == kNet ? "net" : "serial";
        add(s, "frame_finder", "discovery_reply_" + link, 0, {},
            discovery_reply(0x82, 3, "AB", flag));
        add(s, "frame_finder", "all_data_reply_" + link, 0, {256}, all_data_reply(flag));
    }
    add(s, "frame_finder", "echo_then_all_data_reply", 0, {7, 256, 13},
        cat({build_get_all_data_request({0, 0, kSerial}), all_data_reply(kSerial)}));
    add(s, "frame_finder", "route_reply_then_discovery_reply", 0, {1},
        cat({route_reply(kSerial), discovery_reply(0xA1, 1, "MULTIVIEW", kSerial)}));
    add(s, "frame_finder", "noise_and_two_replies", 0, {5, 200},
        cat({noise, discovery_reply(0x82, 1, "A-B-C", kSerial), noise,
             all_data_reply(kSerial, sim::MultiviewerDevice{})}));

    // The accumulation rule: a reply behind noise, read in pieces of every size.
    const Bytes behind_noise = cat({Bytes(700, 0x55), all_data_reply(kSerial)});
    add(s, "serial_rx", "noise_then_reply_256", 0, {256}, behind_noise);
    add(s, "serial_rx", "noise_then_reply_odd_reads", 0, {255, 3, 100}, behind_noise);
    add(s, "serial_rx", "reply_in_long_reads", 1, {200}, behind_noise);
    add(s, "serial_rx", "damaged_count", 2, {256}, all_data_reply(kSerial));
    add(s, "serial_rx", "discovery_reply", 4, {1},
        cat({noise, discovery_reply(0xA1, 1, "MULTIVIEW", kSerial)}));

    // The search on both links.
    const std::vector<Bytes> answers = {
        discovery_reply(0x82, 3, "AB", kNet),
        build_discovery_request(kNet),  // our own broadcast, looped back
        discovery_reply(0xA1, 1, "MULTIVIEW", kNet),
        discovery_reply(0x82, 7, "SWITCHER-7", kNet),
        discovery_reply(0x82, 9, std::string(120, 'N'), kNet),  // longer than the buffer
        discovery_reply(0x82, 2, "TWO-X-MARKERS", kNet),
    };
    Bytes datagrams;
    for (const Bytes& a : answers) {
        datagrams.insert(datagrams.end(), a.begin(), a.end());
    }
    add(s, "discovery", "network_replies", 0, sizes_of(answers), datagrams);
    add(s, "discovery", "network_one_reply", 0, {}, discovery_reply(0x82, 3, "AB", kNet));
    add(s, "discovery", "serial_reply_in_pieces", 1, {5, 1, 9},
        discovery_reply(0xA1, 1, "MULTIVIEW", kSerial));
    add(s, "discovery", "serial_noise_then_reply", 1, {256},
        cat({noise, discovery_reply(0x82, 1, "MATRIX", kSerial)}));

    // The route read-back on both links. Mode bits 1..7 pick the switcher as the
    // sender of each datagram in turn.
    add(s, "route_reply", "network_reply", 0xFE, {}, route_reply(kNet));
    add(s, "route_reply", "network_stranger_first", 0xFC, {29, 29},
        cat({route_reply(kNet), route_reply(kNet)}));
    add(s, "route_reply", "serial_reply_in_pieces", 1, {10, 3}, route_reply(kSerial));
    add(s, "route_reply", "serial_not_a_reply", 1, {}, discovery_reply(0x82, 1, "MATRIX", kSerial));

    // The get-all-data reply.
    add(s, "all_data_reply", "reply_net", 0, {}, all_data_reply(kNet));
    add(s, "all_data_reply", "reply_serial", 1, {}, all_data_reply(kSerial));
    add(s, "all_data_reply", "factory_reply", 0, {},
        all_data_reply(kNet, sim::MultiviewerDevice{}));
    const Bytes whole = all_data_reply(kNet);
    add(s, "all_data_reply", "short_reply", 0, {}, Bytes(whole.begin(), whole.begin() + 100));
    add(s, "all_data_reply", "request", 0, {},
        build_get_all_data_request({device_type::kMultiviewer, 1, kNet}));

    // The simulator's request parser: everything the panel sends, whole and cut.
    for (std::uint8_t flag : {kNet, kSerial}) {
        const std::string link = flag == kNet ? "net" : "serial";
        const std::uint8_t mode = flag == kNet ? 0 : 1;
        const std::vector<Bytes> requests = panel_requests(flag);
        Bytes stream;
        for (const Bytes& r : requests) {
            stream.insert(stream.end(), r.begin(), r.end());
        }
        add(s, "sim_requests", "panel_requests_" + link, mode, sizes_of(requests), stream);
        add(s, "sim_requests", "panel_requests_in_pieces_" + link, mode, {1, 7, 64}, stream);
        add(s, "sim_requests", "noisy_requests_" + link, mode | 2, {13},
            cat({noise, requests[2], noise, requests[8], text_bytes("9V9,0."), requests[0]}));
    }

    // The traffic log's decoder: every request as datagrams, and a serial stream
    // of requests and replies in reads of any size, with writes between them.
    {
        const std::vector<Bytes> requests = panel_requests(kNet);
        Bytes stream;
        for (const Bytes& r : requests) {
            stream.insert(stream.end(), r.begin(), r.end());
        }
        add(s, "traffic_decoder", "requests_as_datagrams", 0, sizes_of(requests), stream);
        const std::vector<Bytes> replies = {discovery_reply(0x82, 1, "MATRIX", kSerial),
                                            route_reply(kSerial), all_data_reply(kSerial)};
        Bytes replies_stream;
        for (const Bytes& r : replies) {
            replies_stream.insert(replies_stream.end(), r.begin(), r.end());
        }
        add(s, "traffic_decoder", "serial_replies", 1, sizes_of(replies), replies_stream);
        add(s, "traffic_decoder", "serial_replies_in_pieces_between_writes", 3, {5, 100, 1},
            cat({noise, replies_stream}));
    }

    // The backup file reader: the files the tool writes.
    {
        backup::MatrixSnapshot routes;
        routes.routes = {3, 2, 3, 4, 5, 6, 7, 3};
        add(s, "backup_file", "matrix_routes", 0, {},
            text_bytes(backup::matrix_snapshot_json(routes)));
        const backup::MultiviewSnapshot state{};
        add(s, "backup_file", "multiviewer_state", 1, {},
            text_bytes(backup::multiview_snapshot_json(state)));
    }

    // The command bar: one line of each kind it knows.
    std::uint8_t line_number = 0;
    for (const char* line : {"3>1,4,8", "3>all", "1:1", "lock", "unlock", "layout 9", "win 2 sdi 3",
                             "umd 16 CAM1", "umd on", "CAM 2>2-5", "umd 3 \"VT 2\""}) {
        add(s, "command_bar", "line_" + std::to_string(line_number++), 1, {}, text_bytes(line));
    }

    // Label packets: the reference message, UTF-16 to every screen, v3.1, and
    // the same over TCP cut into reads.
    tsl::V5Packet cam1;
    cam1.messages.push_back({3, tsl::Tally::Red, tsl::Tally::Green, tsl::Tally::Off, 3, u"CAM 1"});
    tsl::V5Packet wide;
    wide.screen = tsl::kAll;
    wide.messages.push_back(
        {0x00FE, tsl::Tally::Amber, tsl::Tally::Off, tsl::Tally::Red, 1, u"\u6f14\u64ad 1"});
    wide.messages.push_back({tsl::kAll, tsl::Tally::Off, tsl::Tally::Off, tsl::Tally::Off, 0, u""});
    add(s, "tsl_packets", "v5_ascii", 0, {}, tsl::build_v5(cam1, false));
    add(s, "tsl_packets", "v5_utf16_all", 0, {}, tsl::build_v5(wide, true));
    add(s, "tsl_packets", "v31", 0, {},
        text_bytes("\x85\x25"
                   "CAM 5           "));
    add(s, "tsl_packets", "tcp_two_packets", 0, {2, 6},
        cat({tsl::wrap_for_tcp(tsl::build_v5(cam1, false)),
             tsl::wrap_for_tcp(tsl::build_v5(wide, true))}));
    // Router clients: a take, a salvo, labels, locks, a ping, all in reads of 7.
    add(s, "router_blocks", "client_blocks", 0, {6},
        text_bytes("VIDEO OUTPUT ROUTING:\n7 2\n\nVIDEO OUTPUT ROUTING:\n0 3\n3 3\r\n7 3\n\n"
                   "INPUT LABELS:\n0 CAM 1\n\nVIDEO OUTPUT LOCKS:\n1 O\n2 F\n\nPING:\n\n"));
    return s;
}

bool read_file(const fs::path& path, Bytes& out) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        return false;
    }
    out.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return true;
}

// The targets seeded here: another target may keep seeds of its own.
std::set<std::string> targets_of(const Seeds& seeds) {
    std::set<std::string> targets;
    for (const auto& entry : seeds) {
        targets.insert(entry.first.substr(0, entry.first.find('/')));
    }
    return targets;
}

int write_corpus(const fs::path& dir, const Seeds& seeds) {
    for (const std::string& target : targets_of(seeds)) {
        std::error_code ec;
        for (const auto& entry : fs::directory_iterator(dir / target, ec)) {
            if (seeds.count(target + "/" + entry.path().filename().string()) == 0) {
                fs::remove(entry.path(), ec);
            }
        }
    }
    for (const auto& [name, bytes] : seeds) {
        const fs::path path = dir / name;
        fs::create_directories(path.parent_path());
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(bytes.data()),
                  static_cast<std::streamsize>(bytes.size()));
        if (!out) {
            std::fprintf(stderr, "cannot write %s\n", path.c_str());
            return 1;
        }
    }
    std::printf("%zu seeds written under %s\n", seeds.size(), dir.c_str());
    return 0;
}

int check_corpus(const fs::path& dir, const Seeds& seeds) {
    int faults = 0;
    for (const auto& [name, bytes] : seeds) {
        Bytes on_disk;
        if (!read_file(dir / name, on_disk)) {
            std::printf("missing: %s\n", name.c_str());
            ++faults;
        } else if (on_disk != bytes) {
            std::printf("stale: %s\n", name.c_str());
            ++faults;
        }
    }
    for (const std::string& target : targets_of(seeds)) {
        std::error_code ec;
        for (const auto& entry : fs::directory_iterator(dir / target, ec)) {
            const std::string name = target + "/" + entry.path().filename().string();
            if (seeds.count(name) == 0) {
                std::printf("not made by the builders: %s\n", name.c_str());
                ++faults;
            }
        }
        if (ec) {
            std::printf("cannot read %s: %s\n", (dir / target).c_str(), ec.message().c_str());
            ++faults;
        }
    }
    if (faults > 0) {
        std::printf("the corpus is out of date: run scripts/make-fuzz-corpus.sh\n");
        return 1;
    }
    std::printf("%zu seeds up to date\n", seeds.size());
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    const std::string mode = argc == 3 ? argv[1] : "";
    if (mode != "--write" && mode != "--check") {
        std::fprintf(stderr, "usage: %s --write|--check <corpus dir>\n", argv[0]);
        return 2;
    }
    const Seeds seeds = make_seeds();
    return mode == "--write" ? write_corpus(argv[2], seeds) : check_corpus(argv[2], seeds);
}
