// The traffic log's decoder over any bytes: datagrams decoded one by one, or a
// serial stream in the chunks its reads would give, through the line maker the
// log window and --verbose use.
//
// Mode bit 0 picks the link: 0 the network (each chunk a datagram), 1 a serial
// line (each chunk one read; bit 1 puts a write of the panel's between reads).

#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz/fuzz_input.h"
#include "traffic/traffic_decoder.h"
#include "traffic/traffic_lines.h"

namespace {

using namespace kv;

void check_line(const traffic::Line& line) {
    const std::string text = traffic::format_line(line);
    KV_FUZZ_CHECK(!text.empty());
    KV_FUZZ_CHECK(text.find('\n') == std::string::npos);
    KV_FUZZ_CHECK(line.decoded.mark_notes.size() <= 8);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const fuzz::Input in = fuzz::read_input(data, size);
    const bool serial = (in.mode & 1) != 0;
    traffic::LineMaker maker;
    std::size_t bytes_in = 0;
    std::size_t bytes_out = 0;
    for (const fuzz::Span& chunk : fuzz::chunks_of(in)) {
        if (!serial) {
            const traffic::Decoded d = traffic::decode_datagram(chunk.data, chunk.size);
            KV_FUZZ_CHECK(!d.command.empty());
        }
        traffic::Record record;
        record.link = serial ? traffic::Link::Serial : traffic::Link::Udp;
        record.direction = traffic::Direction::Received;
        record.peer = serial ? "/dev/ttyUSB0" : "10.0.0.2:7000";
        record.bytes.assign(chunk.data, chunk.data + chunk.size);
        bytes_in += chunk.size;
        for (const traffic::Line& line : maker.take(record)) {
            check_line(line);
            bytes_out += line.bytes.size();
        }
        if (serial && (in.mode & 2) != 0) {
            traffic::Record write = record;
            write.direction = traffic::Direction::Sent;
            write.bytes = {'1', 'V', '1', '.'};
            bytes_in += write.bytes.size();
            for (const traffic::Line& line : maker.take(write)) {
                check_line(line);
                bytes_out += line.bytes.size();
            }
        }
    }
    for (const traffic::Line& line : maker.flush()) {
        check_line(line);
        bytes_out += line.bytes.size();
    }
    // Every byte shows in exactly one line: none lost, none twice.
    KV_FUZZ_CHECK(!maker.holding());
    KV_FUZZ_CHECK(bytes_out == bytes_in);
    return 0;
}
