/*
 * Decides which UMD frame a multiviewer still needs by comparing, per window and field, the wanted
 * value with the known one. The want methods only record a wish; pending() finds the next
 * difference, next_command() builds its frame and sent() marks it as shown. next_command() and
 * sent() each run pending() afresh, so no other change to the desk may come between them, or
 * sent() could mark a value that never left. read_back() replaces the known values and drops the
 * wishes already delivered.
 */
#include "gateway/label_desk.h"

#include "protocol/multiview_codec.h"
#include "protocol/umd_label.h"

namespace kv::gateway {
namespace {

bool is_high_surrogate(char16_t unit) {
    return unit >= 0xD800 && unit <= 0xDBFF;
}

bool is_window(std::size_t window) {
    return window >= 1 && window <= mv::kWindows;
}

}  // namespace

std::u16string umd_carried_text(std::u16string_view text) {
    if (text.size() <= kUmdTextMaxUnits) {
        return std::u16string(text);
    }
    // Fifteen letters and an emoji make 17 units: text[15] is the emoji's high half, so 15 units
    // are kept.
    std::size_t keep = kUmdTextMaxUnits;
    if (is_high_surrogate(text[keep - 1])) {
        --keep;  // its low half would be cut off
    }
    return std::u16string(text.substr(0, keep));
}

LabelDesk::Wish LabelDesk::want_text(std::size_t window, std::u16string_view text) {
    if (!is_window(window) || umd_label_problem(text)) {
        return Wish::Refused;
    }
    // Cut before comparing, so a controller repeating an overlong text gets Unchanged, not a new
    // wish each time.
    std::u16string carried = umd_carried_text(text);
    auto& wanted = wanted_[window - 1].text;
    if (wanted == carried) {
        return Wish::Unchanged;
    }
    wanted = std::move(carried);
    // The new wish has not reached the unit, so the next read_back() must not drop it as
    // fulfilled.
    delivered_[window - 1].text = false;
    return Wish::Taken;
}

LabelDesk::Wish LabelDesk::want_colours(std::size_t window, const UmdColours& colours) {
    if (!is_window(window) || colours.text > 15 || colours.back > 15) {
        return Wish::Refused;
    }
    Shown& wanted = wanted_[window - 1];
    if (wanted.text_colour == colours.text && wanted.back_colour == colours.back) {
        return Wish::Unchanged;
    }
    wanted.text_colour = colours.text;
    wanted.back_colour = colours.back;
    delivered_[window - 1].text_colour = false;
    delivered_[window - 1].back_colour = false;
    return Wish::Taken;
}

std::optional<LabelDesk::Pending> LabelDesk::pending() const {
    for (std::size_t n = 0; n < mv::kWindows; ++n) {
        // turn_ counts from 0 and wraps: at 15, window 16 is looked at first, then window 1.
        const std::size_t i = (turn_ + n) % mv::kWindows;
        const Shown& w = wanted_[i];
        const Shown& k = known_[i];
        // An unknown value is an empty optional and differs from any wish, so after forget_unit()
        // each remaining wish is pending again.
        if (w.text && w.text != k.text) {
            return Pending{i + 1, Field::Text};
        }
        if (w.text_colour && w.text_colour != k.text_colour) {
            return Pending{i + 1, Field::TextColour};
        }
        if (w.back_colour && w.back_colour != k.back_colour) {
            return Pending{i + 1, Field::BackColour};
        }
    }
    return std::nullopt;
}

std::optional<Bytes> LabelDesk::next_command(const FrameHeader& header) const {
    const auto next = pending();
    if (!next) {
        return std::nullopt;
    }
    const Shown& w = wanted_[next->window - 1];
    const auto window = static_cast<std::uint8_t>(next->window);
    switch (next->field) {
        case Field::Text: {
            // Texts were judged when wanted; a refusal here cannot happen, and
            // would send nothing.
            UmdTextBuild built = build_umd_text_frame(header, window, *w.text);
            if (!built.built()) {
                return std::nullopt;
            }
            return std::move(built.frame);
        }
        case Field::TextColour:
            return build_umd_text_color_frame(header, window, *w.text_colour);
        case Field::BackColour:
            return build_umd_back_color_frame(header, window, *w.back_colour);
    }
    return std::nullopt;
}

void LabelDesk::sent() {
    const auto next = pending();
    if (!next) {
        return;
    }
    const Shown& w = wanted_[next->window - 1];
    Shown& k = known_[next->window - 1];
    Delivered& d = delivered_[next->window - 1];
    // The window number counts from 1, so it is already the index of the window after it; 16 wraps
    // to 0.
    turn_ = next->window % mv::kWindows;
    switch (next->field) {
        case Field::Text:
            k.text = w.text;
            d.text = true;
            break;
        case Field::TextColour:
            k.text_colour = w.text_colour;
            d.text_colour = true;
            break;
        case Field::BackColour:
            k.back_colour = w.back_colour;
            d.back_colour = true;
            break;
    }
}

void LabelDesk::forget_unit() {
    known_ = {};
    // wanted_ stays. Clearing these marks keeps a following read_back() from dropping wishes the
    // unit may have lost.
    delivered_ = {};
}

void LabelDesk::read_back(const MultiviewUnit& unit) {
    for (std::size_t i = 0; i < mv::kWindows; ++i) {
        // Cut like the wishes, or a longer text from the unit would never equal its wanted form.
        known_[i].text = umd_carried_text(unit.windows[i].umd_text);
        known_[i].text_colour = unit.windows[i].umd_text_color;
        known_[i].back_colour = unit.windows[i].umd_back_color;
        Delivered& d = delivered_[i];
        Shown& w = wanted_[i];
        if (d.text) {
            // With the wish gone pending() skips this field, and the same text sent again by a
            // controller counts as Taken.
            w.text.reset();
        }
        if (d.text_colour) {
            w.text_colour.reset();
        }
        if (d.back_colour) {
            w.back_colour.reset();
        }
        d = {};
    }
}

}  // namespace kv::gateway
