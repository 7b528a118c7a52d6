// The multiviewer's get-all-data reply and its UTF-16 texts: the parser and the
// state update over any bytes, and the parser against the simulator's own
// builder for a unit whose every field comes from the payload.
//
// Mode bit 0 picks the link flag of the simulator's reply.

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "fuzz/fuzz_input.h"
#include "multiview/multiview_state.h"
#include "protocol/commands.h"
#include "protocol/frame.h"
#include "protocol/multiview_codec.h"
#include "protocol/multiview_record.h"
#include "sim/multiviewer_device.h"
#include "support/trace.h"

namespace {

using namespace kv;
namespace pos = all_data_reply;

// The byte at `i` of a reply, as read from a receive buffer cleared for it.
struct Bytes0 {
    const std::uint8_t* data;
    std::size_t size;
    std::uint8_t at(std::size_t i) const { return i < size ? data[i] : 0; }
};

// UTF-16LE units of `length` bytes up to the first zero unit; an odd last byte
// is a unit of its own.
std::u16string units_of(const Bytes0& b, std::size_t from, std::size_t length) {
    std::u16string out;
    for (std::size_t i = 0; i < length; i += 2) {
        const unsigned low = b.at(from + i);
        const unsigned high = i + 1 < length ? b.at(from + i + 1) : 0;
        const auto unit = static_cast<char16_t>(low | (high << 8));
        if (unit == 0) {
            break;
        }
        out.push_back(unit);
    }
    return out;
}

void check_decode(const std::uint8_t* text, std::size_t length) {
    const std::u16string out = decode_umd_text(text, length);
    KV_FUZZ_CHECK(out == units_of({text, length}, 0, length));
    KV_FUZZ_CHECK(out.size() <= (length + 1) / 2);
    KV_FUZZ_CHECK(std::find(out.begin(), out.end(), u'\0') == out.end());
    KV_FUZZ_CHECK(decode_umd_text(nullptr, length).empty());
}

WindowBytes window_bytes(const Bytes0& b, std::size_t from) {
    WindowBytes w{};
    for (std::size_t k = 0; k < w.size(); ++k) {
        w[k] = b.at(from + k);
    }
    return w;
}

// One colour of every window of the unit, in window order.
WindowBytes unit_windows(const MultiviewUnit& unit, std::uint8_t WindowState::*colour) {
    WindowBytes w{};
    for (std::size_t k = 0; k < w.size(); ++k) {
        w[k] = unit.windows[k].*colour;
    }
    return w;
}

// The parser over any bytes, and the unit's state after applying what it read.
void check_parse(const std::uint8_t* data, std::size_t size) {
    const auto reply = parse_all_data_reply(data, size);
    const bool is_reply =
        size > frame::kCommandAt && size <= pos::kMaxBytes && data[frame::kCommandAt] == 0x32;
    KV_FUZZ_CHECK(reply.has_value() == is_reply);
    KV_FUZZ_CHECK(!parse_all_data_reply(nullptr, size));
    if (!reply) {
        return;
    }
    const Bytes0 b{data, size};
    KV_FUZZ_CHECK(reply->window_count == b.at(pos::kWindowCountAt));
    KV_FUZZ_CHECK(reply->resolution_code == b.at(pos::kResolutionCodeAt));
    KV_FUZZ_CHECK(reply->umd_enable == b.at(pos::kUmdEnableAt));
    KV_FUZZ_CHECK(reply->audio_meter_enable == b.at(pos::kAudioMeterAt));
    KV_FUZZ_CHECK(reply->audio_source == b.at(pos::kAudioSourceAt));
    KV_FUZZ_CHECK(reply->resolution_enable == b.at(pos::kResolutionEnableAt));
    for (std::size_t k = 0; k < reply->umd_text.size(); ++k) {
        const std::size_t slot = pos::kUmdSlotsAt + pos::kUmdSlotSize * k;
        const std::size_t length = b.at(slot);
        if (length > pos::kUmdSlotMaxBytes) {
            KV_FUZZ_CHECK(!reply->umd_text[k]);
        } else {
            KV_FUZZ_CHECK(reply->umd_text[k] == units_of(b, slot + 1, length));
        }
    }
    KV_FUZZ_CHECK(reply->window_source == window_bytes(b, pos::kSourcesAt));
    KV_FUZZ_CHECK(reply->border_enable == b.at(pos::kBorderAt));
    KV_FUZZ_CHECK(reply->lock_state == b.at(pos::kLockAt));
    KV_FUZZ_CHECK(reply->umd_text_color == window_bytes(b, pos::kUmdTextColorAt));
    KV_FUZZ_CHECK(reply->umd_back_color == window_bytes(b, pos::kUmdBackColorAt));
    KV_FUZZ_CHECK(reply->resolution_text_color == window_bytes(b, pos::kResolutionTextColorAt));
    KV_FUZZ_CHECK(reply->resolution_back_color == window_bytes(b, pos::kResolutionBackColorAt));

    // Applied to a unit that already holds texts and a layout.
    MultiviewUnit s;
    for (WindowState& window : s.windows) {
        window.umd_text = u"kept";
    }
    s.layout = 5;
    s.resolution = 4;
    apply_all_16_view_reply(s, *reply);
    MultiviewPageState page;
    show_preview_flags(s, page);
    const auto layout = layout_of_window_count(reply->window_count);
    KV_FUZZ_CHECK(s.window_count == (layout ? reply->window_count : 1));
    KV_FUZZ_CHECK(s.layout == layout.value_or(5));
    KV_FUZZ_CHECK(s.resolution == resolution_of_code(reply->resolution_code).value_or(4));
    KV_FUZZ_CHECK(s.umd_display == reply->umd_enable);
    KV_FUZZ_CHECK(s.audio_meter == reply->audio_meter_enable);
    KV_FUZZ_CHECK(s.audio_source == reply->audio_source);
    KV_FUZZ_CHECK(s.resolution_display == reply->resolution_enable);
    KV_FUZZ_CHECK(page.m_preview_umd_on == (reply->umd_enable != 0));
    KV_FUZZ_CHECK(page.m_preview_meter_on == (reply->audio_meter_enable != 0));
    KV_FUZZ_CHECK(page.m_preview_resolution_on == (reply->resolution_enable != 0));
    for (std::size_t k = 0; k < s.windows.size(); ++k) {
        KV_FUZZ_CHECK(s.windows[k].umd_text == reply->umd_text[k].value_or(u"kept"));
        KV_FUZZ_CHECK(s.windows[k].source == reply->window_source[k]);
    }
    KV_FUZZ_CHECK(s.border == reply->border_enable);
    KV_FUZZ_CHECK(s.lock == reply->lock_state);
    KV_FUZZ_CHECK(unit_windows(s, &WindowState::umd_text_color) == reply->umd_text_color);
    KV_FUZZ_CHECK(unit_windows(s, &WindowState::umd_back_color) == reply->umd_back_color);
    KV_FUZZ_CHECK(unit_windows(s, &WindowState::resolution_text_color) ==
                  reply->resolution_text_color);
    KV_FUZZ_CHECK(unit_windows(s, &WindowState::resolution_back_color) ==
                  reply->resolution_back_color);
    // The two colour selections are the page's, never the unit's.
    KV_FUZZ_CHECK(s.umd_color_channel == 1);
    KV_FUZZ_CHECK(s.resolution_color_window == 1);
}

// Bytes of the payload taken in turn, over and over (zeros when there are none).
class Cycle {
public:
    explicit Cycle(fuzz::Span p) : p_(p) {}
    std::uint8_t next() { return p_.size == 0 ? 0 : p_.data[at_++ % p_.size]; }
    WindowBytes window_bytes() {
        WindowBytes w;
        for (auto& x : w) {
            x = next();
        }
        return w;
    }

private:
    fuzz::Span p_;
    std::size_t at_ = 0;
};

// A unit whose fields all come from the payload, its reply built by the
// simulator, read by the panel: the panel reads what the unit holds.
void check_against_simulator(const fuzz::Input& in) {
    Cycle c(in.payload);
    sim::MultiviewerDevice d;
    d.type = c.next();
    d.number = c.next();
    d.window_count = c.next();
    d.resolution_code = c.next();
    d.umd_enable = c.next();
    d.audio_meter_enable = c.next();
    d.audio_source = c.next();
    d.resolution_enable = c.next();
    for (auto& text : d.umd_text) {
        text.clear();
        const std::size_t units = c.next() % 20;  // past the 16 a slot carries, too
        for (std::size_t u = 0; u < units; ++u) {
            const unsigned low = c.next();
            text.push_back(static_cast<char16_t>(low | (unsigned{c.next()} << 8)));
        }
    }
    d.window_source = c.window_bytes();
    d.border_enable = c.next();
    d.lock = c.next();
    d.umd_text_color = c.window_bytes();
    d.umd_back_color = c.window_bytes();
    d.resolution_text_color = c.window_bytes();
    d.resolution_back_color = c.window_bytes();

    const Bytes frame =
        sim::build_all_data_reply(d, (in.mode & 1) ? sim::Link::serial : sim::Link::network);
    KV_FUZZ_CHECK(frame.size() == sim::all_data::kLength);
    KV_FUZZ_CHECK(frame_sum(frame.data(), frame.size() - 3) ==
                  (frame[frame.size() - 3] | (frame[frame.size() - 2] << 8)));
    const auto reply = parse_all_data_reply(frame.data(), frame.size());
    KV_FUZZ_CHECK(reply.has_value());
    KV_FUZZ_CHECK(reply->window_count == d.window_count);
    KV_FUZZ_CHECK(reply->resolution_code == d.resolution_code);
    KV_FUZZ_CHECK(reply->umd_enable == d.umd_enable);
    KV_FUZZ_CHECK(reply->audio_meter_enable == d.audio_meter_enable);
    KV_FUZZ_CHECK(reply->audio_source == d.audio_source);
    KV_FUZZ_CHECK(reply->resolution_enable == d.resolution_enable);
    for (std::size_t k = 0; k < d.umd_text.size(); ++k) {
        // A slot carries 16 units; the text ends at its first zero unit.
        std::u16string sent = d.umd_text[k].substr(0, sim::kUmdUnits);
        sent = sent.substr(0, sent.find(u'\0'));
        KV_FUZZ_CHECK(reply->umd_text[k] == sent);
    }
    KV_FUZZ_CHECK(reply->window_source == d.window_source);
    KV_FUZZ_CHECK(reply->border_enable == d.border_enable);
    KV_FUZZ_CHECK(reply->lock_state == d.lock);
    KV_FUZZ_CHECK(reply->umd_text_color == d.umd_text_color);
    KV_FUZZ_CHECK(reply->umd_back_color == d.umd_back_color);
    KV_FUZZ_CHECK(reply->resolution_text_color == d.resolution_text_color);
    KV_FUZZ_CHECK(reply->resolution_back_color == d.resolution_back_color);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    set_trace_sink([](std::string_view) {});
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const fuzz::Input in = fuzz::read_input(data, size);
    const fuzz::Span p = in.payload;
    check_parse(p.data, p.size);
    check_decode(p.data, std::min<std::size_t>(p.size, 64));
    check_against_simulator(in);
    return 0;
}
