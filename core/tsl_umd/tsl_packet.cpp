/*
 * Parses v5.0 and v3.1 tally packets into values, builds v5.0 packets, and carries them over a TCP
 * byte stream. Both parsers check sizes before they read and give either a whole packet or one
 * Refusal, never a partial result. take_tcp_packets() undoes what wrap_for_tcp() does, but it
 * looks only at the byte count, so its packets still have to go through parse_v5(). The 16-bit
 * numbers of v5.0 are low byte first, both ways.
 */
#include "tsl_umd/tsl_packet.h"

#include <string_view>

#include "support/utf8.h"

namespace kv::tsl {
namespace {

constexpr std::size_t kV5HeaderSize = 6;     // PBC, VER, FLAGS, SCREEN
constexpr std::size_t kMessageHeadSize = 6;  // INDEX, CONTROL, LENGTH
constexpr std::uint8_t kFlagUtf16 = 0x01;
constexpr std::uint8_t kFlagScreenControl = 0x02;
constexpr std::uint16_t kControlData = 0x8000;
constexpr std::uint8_t kDle = 0xFE;
constexpr std::uint8_t kStx = 0x02;

// Needs two readable bytes, which the callers check beforehand. The bytes 34 12 give 0x1234.
std::uint16_t le16(const std::uint8_t* at) {
    return static_cast<std::uint16_t>(at[0] | (at[1] << 8));
}

void put_le16(std::vector<std::uint8_t>& out, std::uint16_t value) {
    out.push_back(static_cast<std::uint8_t>(value & 0xFF));
    out.push_back(static_cast<std::uint8_t>(value >> 8));
}

Tally tally_at(std::uint16_t control, int shift) {
    return static_cast<Tally>((control >> shift) & 0x03);
}

std::u16string text_of(const std::uint8_t* text, std::size_t length, bool utf16) {
    std::u16string units;
    if (utf16) {
        // The bound i + 1 keeps a lone last byte from being read as half a unit; parse_v5()
        // refuses odd lengths before it gets here.
        for (std::size_t i = 0; i + 1 < length; i += 2) {
            units.push_back(static_cast<char16_t>(le16(text + i)));
        }
        return units;
    }
    // Without the UTF-16 flag the text is meant as ASCII, but many controllers
    // send UTF-8 there; valid UTF-8 (ASCII included) is read as such, anything
    // else byte by byte with the bytes outside ASCII as "?".
    const std::string_view bytes(reinterpret_cast<const char*>(text), length);
    if (auto decoded = utf8_to_utf16(bytes)) {
        return std::move(*decoded);
    }
    for (std::size_t i = 0; i < length; ++i) {
        // The limit is 0x7E, so DEL (0x7F) becomes "?" as well.
        units.push_back(text[i] <= 0x7E ? static_cast<char16_t>(text[i]) : u'?');
    }
    return units;
}

}  // namespace

const char* refusal_name(Refusal refusal) {
    switch (refusal) {
        case Refusal::Short:
            return "short";
        case Refusal::ByteCountWrong:
            return "byte-count";
        case Refusal::OtherVersion:
            return "version";
        case Refusal::Oversize:
            return "oversize";
        case Refusal::ScreenControl:
            return "screen-control";
        case Refusal::DisplayControl:
            return "display-control";
        case Refusal::TextOverrun:
            return "text-overrun";
        case Refusal::OddUtf16:
            return "odd-utf16";
        case Refusal::NotV31:
            return "not-v3.1";
    }
    return "unknown";
}

V5Result parse_v5(const std::uint8_t* bytes, std::size_t count) {
    if (count > kV5MaxPacket) {
        return Refusal::Oversize;
    }
    if (count < kV5HeaderSize) {
        return Refusal::Short;
    }
    // The byte count leaves out its own two bytes: a packet of 20 bytes carries 18. Once this
    // holds, count can serve as the one limit for all reads below.
    if (static_cast<std::size_t>(le16(bytes)) + 2 != count) {
        return Refusal::ByteCountWrong;
    }
    if (bytes[2] != 0) {
        return Refusal::OtherVersion;
    }
    const std::uint8_t flags = bytes[3];
    if (flags & kFlagScreenControl) {
        return Refusal::ScreenControl;
    }
    const bool utf16 = (flags & kFlagUtf16) != 0;
    V5Packet packet;
    packet.screen = le16(bytes + 4);
    std::size_t at = kV5HeaderSize;
    // A packet with no display message is well formed and asks nothing.
    while (at < count) {
        // at never exceeds count, so the unsigned subtraction cannot wrap. Six bytes must be there
        // before CONTROL and LENGTH are read.
        if (count - at < kMessageHeadSize) {
            return Refusal::Short;
        }
        const std::uint16_t control = le16(bytes + at + 2);
        const std::size_t length = le16(bytes + at + 4);
        if (control & kControlData) {
            // A refusal in a later message also discards the messages already parsed from this
            // packet.
            return Refusal::DisplayControl;
        }
        // The head check above guarantees that at least six bytes remain, so this difference
        // cannot go below zero. A length equal to it is fine: the text then ends with the packet.
        if (length > count - at - kMessageHeadSize) {
            return Refusal::TextOverrun;
        }
        if (utf16 && length % 2 != 0) {
            return Refusal::OddUtf16;
        }
        DisplayMessage message;
        message.index = le16(bytes + at);
        // Two bits each, from the lowest up. A control of 0x00C9 gives right 1 (red), text 2
        // (green), left 0 (off) and brightness 3.
        message.right = tally_at(control, 0);
        message.text_tally = tally_at(control, 2);
        message.left = tally_at(control, 4);
        message.brightness = static_cast<std::uint8_t>((control >> 6) & 0x03);
        message.text = text_of(bytes + at + kMessageHeadSize, length, utf16);
        packet.messages.push_back(std::move(message));
        // Moves on by at least six bytes even when the text is empty, so the loop ends.
        at += kMessageHeadSize + length;
    }
    return packet;
}

V31Result parse_v31(const std::uint8_t* bytes, std::size_t count) {
    // The count is tested first, so an empty packet is refused before its first byte is read.
    // First bytes 0x80..0xFE become addresses 0..126.
    if (count != kV31PacketSize || bytes[0] < 0x80 || bytes[0] == 0xFF) {
        return Refusal::NotV31;
    }
    V31Packet packet;
    packet.address = static_cast<std::uint8_t>(bytes[0] - 0x80);
    for (int i = 0; i < 4; ++i) {
        packet.tally[i] = (bytes[1] >> i) & 0x01;
    }
    // The tallies are bits 0 to 3 and the brightness bits 4 and 5: 0x35 sets tally[0] and tally[2]
    // and gives brightness 3.
    packet.brightness = static_cast<std::uint8_t>((bytes[1] >> 4) & 0x03);
    std::string text;
    for (std::size_t i = 2; i < kV31PacketSize; ++i) {
        const std::uint8_t c = bytes[i];
        if (c == 0) {
            break;  // NUL padding: the text ended
        }
        text.push_back(c >= 0x20 && c <= 0x7E ? static_cast<char>(c) : '?');
    }
    const auto last = text.find_last_not_of(' ');
    // A text of spaces alone is emptied here, and the second trim then has nothing to remove. "
    // CAM 1 " becomes "CAM 1".
    text.erase(last == std::string::npos ? 0 : last + 1);
    const auto first = text.find_first_not_of(' ');
    text.erase(0, first == std::string::npos ? text.size() : first);
    packet.text = std::move(text);
    return packet;
}

std::vector<std::uint8_t> build_v5(const V5Packet& packet, bool utf16) {
    std::vector<std::uint8_t> out;
    put_le16(out, 0);  // the byte count, once known
    out.push_back(0);
    out.push_back(utf16 ? kFlagUtf16 : 0);
    put_le16(out, packet.screen);
    for (const DisplayMessage& m : packet.messages) {
        put_le16(out, m.index);
        // The same bit layout parse_v5() reads. The mask keeps a brightness above 3 out of the
        // higher bits, bit 15 among them, which would mark the message as control data: 5 is sent
        // as 1.
        put_le16(out, static_cast<std::uint16_t>(static_cast<unsigned>(m.right) |
                                                 (static_cast<unsigned>(m.text_tally) << 2) |
                                                 (static_cast<unsigned>(m.left) << 4) |
                                                 ((m.brightness & 0x03u) << 6)));
        put_le16(out, static_cast<std::uint16_t>(utf16 ? 2 * m.text.size() : m.text.size()));
        for (char16_t unit : m.text) {
            if (utf16) {
                put_le16(out, static_cast<std::uint16_t>(unit));
            } else {
                out.push_back(unit <= 0x7F ? static_cast<std::uint8_t>(unit) : '?');
            }
        }
    }
    const auto count = static_cast<std::uint16_t>(out.size() - 2);
    out[0] = static_cast<std::uint8_t>(count & 0xFF);
    out[1] = static_cast<std::uint8_t>(count >> 8);
    return out;
}

// All state lives in the stream, so a read may end anywhere, even between an FE and the byte that
// gives it meaning. One read can also complete several packets.
std::vector<std::vector<std::uint8_t>> take_tcp_packets(TcpStream& stream,
                                                        const std::uint8_t* bytes,
                                                        std::size_t count) {
    std::vector<std::vector<std::uint8_t>> done;
    auto start_packet = [&] {
        if (stream.in_packet) {
            stream.dropped += stream.packet.size();  // cut short by the next start
        }
        stream.packet.clear();
        stream.in_packet = true;
    };
    auto keep = [&](std::uint8_t byte) {
        if (!stream.in_packet) {
            ++stream.dropped;
            return;
        }
        stream.packet.push_back(byte);
        // Tested after the byte is added, so a packet of exactly 2048 bytes can still complete.
        // One whose count asks for more is dropped at byte 2049, and what follows is counted as
        // dropped until the next FE 02.
        if (stream.packet.size() > kV5MaxPacket) {
            stream.dropped += stream.packet.size();
            stream.packet.clear();
            stream.in_packet = false;
            return;
        }
        // The count can be read only once two bytes are in. If they are 04 00, the packet is
        // complete at six bytes.
        if (stream.packet.size() >= 2 &&
            stream.packet.size() == static_cast<std::size_t>(le16(stream.packet.data())) + 2) {
            done.push_back(std::move(stream.packet));
            // A moved-from vector has no promised content, so it is cleared before reuse.
            stream.packet.clear();
            stream.in_packet = false;
        }
    };
    for (std::size_t i = 0; i < count; ++i) {
        const std::uint8_t byte = bytes[i];
        // The byte after an FE is judged before the test for a new FE. In FE FE FE 02 the first
        // pair is thus one data byte and the second pair a start.
        if (stream.after_escape) {
            stream.after_escape = false;
            if (byte == kStx) {
                start_packet();
            } else if (byte == kDle) {
                keep(kDle);
            } else {
                // An FE that is neither doubled nor a start: the stream is out
                // of step; what was being read is lost.
                stream.dropped += stream.packet.size() + 2;
                stream.packet.clear();
                stream.in_packet = false;
            }
            continue;
        }
        if (byte == kDle) {
            stream.after_escape = true;
            continue;
        }
        keep(byte);
    }
    return done;
}

std::vector<std::uint8_t> wrap_for_tcp(const std::vector<std::uint8_t>& packet) {
    std::vector<std::uint8_t> out{kDle, kStx};
    for (std::uint8_t byte : packet) {
        out.push_back(byte);
        // The packet 03 FE goes out as FE 02 03 FE FE. The byte count inside is left as it is,
        // since the reader compares it after removing the doubling.
        if (byte == kDle) {
            out.push_back(kDle);
        }
    }
    return out;
}

}  // namespace kv::tsl
