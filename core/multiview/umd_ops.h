#pragma once

#include <string>

#include "multiview/multiview_page_state.h"
#include "multiview/preview.h"
#include "session/device_session.h"

namespace kv {

// The UMD page's operations. Each returns whether its command went out (its
// bytes were handed to the link); the unit's state, the preview and the texts change
// only when it did.

// Sends the UMD text held for window index + 1 (index 0..15). At most 16 UTF-16
// code units go out, whatever the text holds. An index outside 0..15, or a
// text with a control character (protocol/umd_label.h), sends nothing. Nothing
// is stored, and the preview is not redrawn: the preview shows no texts.
bool send_umd_text(DeviceSession& unit, int index);

// The operator confirmed `text` in window index + 1's box: it is sent and, once it
// went out, stored as that window's text (the part the unit received, at most 16
// code units). When it could not go out, or was refused for a control
// character, the stored text stays as the unit last had it.
bool confirm_umd_text(DeviceSession& unit, int index, const std::u16string& text);

// Switches the UMD display of every window. Once it went out, the unit's
// UMD switch and the preview's UMD flag follow it and the preview's UMD boxes
// are redrawn.
bool send_umd_enable(DeviceSession& unit, MultiviewPageState& screen_state, PreviewScreen& screen,
                     bool on);

}  // namespace kv
