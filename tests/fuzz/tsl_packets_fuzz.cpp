// TSL UMD packets as a controller might send them: the payload as a v5.0
// packet, as a v3.1 packet, and as a TCP stream cut into reads by the chunk
// sizes. What parses must build back to the same bytes' meaning, and the TCP
// reader holds no more than one packet's worth however the stream goes.

#include <cstddef>
#include <cstdint>
#include <variant>
#include <vector>

#include "fuzz/fuzz_input.h"
#include "tsl_umd/tsl_packet.h"

namespace {

using namespace kv;

void check_v5(const std::uint8_t* data, std::size_t size) {
    const tsl::V5Result result = tsl::parse_v5(data, size);
    if (const auto* packet = std::get_if<tsl::V5Packet>(&result)) {
        KV_FUZZ_CHECK(size <= tsl::kV5MaxPacket);
        const bool utf16 = size >= 4 && (data[3] & 0x01);
        // A packet read and built again reads the same.
        const auto again = tsl::build_v5(*packet, utf16);
        const tsl::V5Result reread = tsl::parse_v5(again.data(), again.size());
        KV_FUZZ_CHECK(std::holds_alternative<tsl::V5Packet>(reread));
        if (utf16) {
            KV_FUZZ_CHECK(std::get<tsl::V5Packet>(reread) == *packet);
        } else {
            KV_FUZZ_CHECK(std::get<tsl::V5Packet>(reread).messages.size() ==
                          packet->messages.size());
        }
    }
}

void check_v31(const std::uint8_t* data, std::size_t size) {
    const tsl::V31Result result = tsl::parse_v31(data, size);
    if (const auto* packet = std::get_if<tsl::V31Packet>(&result)) {
        KV_FUZZ_CHECK(size == tsl::kV31PacketSize);
        KV_FUZZ_CHECK(packet->address <= 126);
        KV_FUZZ_CHECK(packet->text.size() <= 16);
        for (char c : packet->text) {
            KV_FUZZ_CHECK(c >= 0x20 && c <= 0x7E);
        }
    }
}

void check_tcp(const std::vector<fuzz::Span>& reads) {
    tsl::TcpStream stream;
    for (const fuzz::Span& read : reads) {
        for (const auto& packet : tsl::take_tcp_packets(stream, read.data, read.size)) {
            KV_FUZZ_CHECK(packet.size() >= 2 && packet.size() <= tsl::kV5MaxPacket);
            KV_FUZZ_CHECK(packet.size() == std::size_t(packet[0] | (packet[1] << 8)) + 2);
            // Wrapped again and read back whole, it is the same packet.
            const auto wire = tsl::wrap_for_tcp(packet);
            tsl::TcpStream fresh;
            const auto back = tsl::take_tcp_packets(fresh, wire.data(), wire.size());
            KV_FUZZ_CHECK(back.size() == 1 && back[0] == packet);
            check_v5(packet.data(), packet.size());
        }
        KV_FUZZ_CHECK(stream.packet.size() <= tsl::kV5MaxPacket);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const fuzz::Input in = fuzz::read_input(data, size);
    check_v5(in.payload.data, in.payload.size);
    check_v31(in.payload.data, in.payload.size);
    check_tcp(fuzz::chunks_of(in));
    return 0;
}
