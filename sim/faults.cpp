/*
 * Turns a finished reply into timed sends that show the chosen faults, and undoes routes to
 * refused outputs. plan_delivery shapes the reply in a fixed order: junk, shortening, byte damage,
 * then delay and pieces. refuse_routes works on the routes instead and needs a copy taken before
 * the routing text was applied.
 */
#include "sim/faults.h"

#include <algorithm>
#include <cstdio>

#include "sim/wire_frame.h"

namespace kv::sim {

std::vector<Delivery> plan_delivery(Bytes reply, const Faults& faults) {
    std::vector<Delivery> plan;
    // With no_reply set, the junk datagrams are left out too.
    if (reply.empty() || faults.no_reply) {
        return plan;
    }
    for (int k = 0; k < faults.junk_count; ++k) {
        plan.push_back({0, junk_datagram(k)});
    }
    // Shortening comes before the byte damage because framing again writes a new checksum, which
    // would hide an earlier corruption. A limit below the bare length leaves the reply whole, so
    // the subtraction cannot wrap.
    if (faults.short_reply_length >= wire::kBareLength &&
        reply.size() > faults.short_reply_length) {
        if (auto frame = decode_frame(reply)) {
            frame->data.resize(faults.short_reply_length - wire::kBareLength);
            reply = encode_frame(*frame);
        }
    }
    if (faults.flip_byte && *faults.flip_byte < reply.size()) {
        reply[*faults.flip_byte] ^= 0xFF;
    }
    if (faults.corrupt_checksum && reply.size() >= 3) {
        reply[reply.size() - 3] ^= 0xFF;
    }
    const int delay = std::max(faults.delay_ms, 0);
    if (faults.chunk_size == 0 || faults.chunk_size >= reply.size()) {
        plan.push_back({delay, std::move(reply)});
        return plan;
    }
    // With 29 bytes, pieces of 5, delay 300 and gap 20, six sends go out at 300, 320 and so on up
    // to 400 ms, the last with 4 bytes.
    int at = delay;
    for (std::size_t from = 0; from < reply.size(); from += faults.chunk_size) {
        const std::size_t to = std::min(reply.size(), from + faults.chunk_size);
        plan.push_back({at, Bytes(reply.begin() + from, reply.begin() + to)});
        at += std::max(faults.chunk_gap_ms, 0);
    }
    return plan;
}

Bytes junk_datagram(int index) {
    char text[32];
    // The remainder keeps the number to eight digits. The format yields 22 characters and the
    // first 20 are sent, so index 7 gives "JUNK 00000007 ######".
    std::snprintf(text, sizeof text, "JUNK %08d ########", index % 100000000);
    return Bytes(text, text + 20);
}

std::string describe_faults(const Faults& f) {
    std::string out;
    auto add = [&](const std::string& part) {
        if (!out.empty())
            out += ", ";
        out += part;
    };
    if (f.no_reply)
        add("no reply");
    if (f.junk_count > 0)
        add(std::to_string(f.junk_count) + " junk first");
    if (f.delay_ms > 0)
        add("delay " + std::to_string(f.delay_ms) + " ms");
    if (f.chunk_size > 0) {
        add("pieces of " + std::to_string(f.chunk_size) + " every " +
            std::to_string(f.chunk_gap_ms) + " ms");
    }
    if (f.flip_byte)
        add("byte " + std::to_string(*f.flip_byte) + " flipped");
    if (f.corrupt_checksum)
        add("checksum corrupted");
    if (f.short_reply_length > 0)
        add("replies cut to " + std::to_string(f.short_reply_length) + " bytes");
    if (f.refused_outputs != 0)
        add("routes to outputs " + list_outputs(f.refused_outputs) + " refused");
    return out;
}

std::string list_outputs(std::uint8_t mask) {
    std::string out;
    for (int output = 1; output <= 8; ++output) {
        if ((mask & output_bit(output)) == 0) {
            continue;
        }
        if (!out.empty()) {
            out += ", ";
        }
        out += std::to_string(output);
    }
    return out;
}

std::uint8_t refuse_routes(const std::array<std::uint8_t, 8>& before,
                           std::array<std::uint8_t, 8>& after, std::uint8_t refused) {
    std::uint8_t kept = 0;
    for (int output = 1; output <= 8; ++output) {
        const auto j = static_cast<std::size_t>(output - 1);
        // Outputs already on the requested input are not reported. With outputs 4 and 7 refused
        // and routes 1 to 8, "3V1,4,8." puts output 4 back on input 4 and returns 0x08.
        if ((refused & output_bit(output)) != 0 && after[j] != before[j]) {
            after[j] = before[j];
            kept = static_cast<std::uint8_t>(kept | output_bit(output));
        }
    }
    return kept;
}

}  // namespace kv::sim
