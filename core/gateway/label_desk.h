#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "protocol/frame.h"
#include "protocol/multiview_record.h"
#include "state/multiview_unit.h"

namespace kv::gateway {

// A window's UMD colours, as the multiviewer's colour indexes 0..15.
struct UmdColours {
    std::uint8_t text = 0;
    std::uint8_t back = 0;
    friend bool operator==(const UmdColours&, const UmdColours&) = default;
};

// At most 16 UTF-16 code units, cut before a surrogate pair that would not fit
// whole: what a UMD text frame carries.
std::u16string umd_carried_text(std::u16string_view text);

// What one multiviewer's windows should show, as label controllers asked, and
// what the unit is known to show (last sent, or read back). Controllers repeat
// their packets: only a difference makes a command, only the latest wish per
// window waits, and one command at a time leaves, so a busy controller never
// floods the unit's link.
class LabelDesk {
public:
    enum class Wish { Taken, Unchanged, Refused };
    // Window 1..16. A text with a control character is refused (and changes
    // nothing); a text over 16 code units is cut as the frame would cut it.
    Wish want_text(std::size_t window, std::u16string_view text);
    Wish want_colours(std::size_t window, const UmdColours& colours);

    // The next command for the unit, or none when it shows all that is wanted.
    // It stays the next one until sent() says it went out.
    std::optional<Bytes> next_command(const FrameHeader& header) const;
    // The command from next_command went out: the unit now shows it.
    void sent();

    // The unit's link came back (or the gateway started): what it shows is not
    // known, so everything wanted goes out again.
    void forget_unit();
    // A read-back: what the unit really shows. A wish that already reached the
    // unit is fulfilled: a label changed since at the unit (from the panel, say)
    // stands until a controller sends one again, so a read-back alone sends
    // nothing back over it. Wishes not yet sent, and every wish after
    // forget_unit(), still go out where the unit differs.
    void read_back(const MultiviewUnit& unit);

    bool idle() const { return !pending().has_value(); }

private:
    enum class Field { Text, TextColour, BackColour };
    struct Pending {
        std::size_t window;  // 1..16
        Field field;
    };
    struct Shown {
        std::optional<std::u16string> text;
        std::optional<std::uint8_t> text_colour;
        std::optional<std::uint8_t> back_colour;
    };
    std::optional<Pending> pending() const;

    // Where the next look for a difference starts: windows take turns, so one
    // window whose label changes all the time holds none of the others back.
    std::size_t turn_ = 0;
    struct Delivered {
        bool text = false;
        bool text_colour = false;
        bool back_colour = false;
    };
    std::array<Shown, mv::kWindows> wanted_{};
    std::array<Delivered, mv::kWindows> delivered_{};
    std::array<Shown, mv::kWindows> known_{};
};

}  // namespace kv::gateway
