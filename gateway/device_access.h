#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "gateway/label_desk.h"
#include "gateway/tsl_mapping.h"
#include "protocol/matrix_texts.h"
#include "protocol/multiview_record.h"

namespace kv::gateway {

// What a router front end needs of one switcher. The front ends know nothing of
// links, sessions or frames: another router protocol is another front end on
// the same interface.
class SwitcherAccess {
public:
    virtual ~SwitcherAccess() = default;

    // False while nothing could reach the switcher: its link is closed, or the
    // last of its timed read-backs went unanswered. A take is then refused
    // without sending.
    virtual bool reachable() const = 0;
    // Hands the routing texts to the link in order; true only when every one
    // went out.
    virtual bool send_texts(const std::vector<std::string>& texts) = 0;
    // Whether a take is followed by a read-back whose routes are the truth.
    virtual bool takes_verified() const = 0;
    // Reads the routes back as soon as the link allows; the listener hears it.
    virtual void read_back_now() = 0;
    // Hears every read-back: the routes, or none while they are unknown or the
    // switcher is silent.
    using RoutesListener = std::function<void(const std::optional<MatrixRow>&)>;
    virtual void set_routes_listener(RoutesListener listener) = 0;
};

// What a label front end needs of one multiviewer.
class LabelAccess {
public:
    virtual ~LabelAccess() = default;
    // Takes one window's wish; Refused when its text or colours cannot be shown.
    virtual LabelDesk::Wish want(const LabelWish& wish) = 0;
};

// What the gateway knows a multiviewer shows: its last read-back, with the
// label commands sent since; none where nothing is known.
struct WindowView {
    std::optional<std::uint8_t> source;  // input 1..16
    std::optional<std::u16string> umd_text;
    std::optional<std::uint8_t> umd_text_color;
    std::optional<std::uint8_t> umd_back_color;
    friend bool operator==(const WindowView&, const WindowView&) = default;
};

struct MultiviewerView {
    bool present = false;  // the last read-back was answered
    std::optional<std::uint8_t> layout;
    std::array<WindowView, mv::kWindows> windows{};
    friend bool operator==(const MultiviewerView&, const MultiviewerView&) = default;
};

// What the web panel needs of one multiviewer: its labels, as any label front
// end sets them, and what it shows.
class MultiviewerAccess : public LabelAccess {
public:
    virtual const MultiviewerView& view() const = 0;
    // Hears every change of the view.
    virtual void set_view_listener(std::function<void()> listener) = 0;
};

}  // namespace kv::gateway
