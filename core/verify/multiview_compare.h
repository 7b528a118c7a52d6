#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "protocol/multiview_codec.h"
#include "session/device_session.h"
#include "state/multiview_unit.h"

namespace kv {

// One field that differs, in the unit's terms: "layout", "umd text", ...;
// `window` 1..16 for a per-window field, 0 for a unit-wide one. The values as
// text (names where the tables have them, UTF-8 for UMD texts).
struct MultiviewDifference {
    std::string field;
    int window = 0;
    std::string expected;
    std::string reported;

    friend bool operator==(const MultiviewDifference&, const MultiviewDifference&) = default;
};

// Every field the unit reports that differs, unit-wide fields first, then per
// window in window order. The colour page's choices of window and the window
// count are the panel's own and not compared.
std::vector<MultiviewDifference> multiview_differences(const MultiviewUnit& expected,
                                                       const MultiviewUnit& reported);

// The same against a complete reply, in the unit's own terms: a window count,
// resolution code or UMD slot no table holds differs from every expected value.
std::vector<MultiviewDifference> multiview_differences(const MultiviewUnit& expected,
                                                       const CompleteAllDataReply& reported);

// After a recall: reads the unit back over its session's link and compares it
// with what was sent; the differences also go to the services' take events when
// there are any. Only a complete reply is compared: none when the unit did not
// answer, or answered with an incomplete reply.
std::optional<std::vector<MultiviewDifference>> verify_multiview(DeviceSession& unit,
                                                                 const MultiviewUnit& expected);

}  // namespace kv
