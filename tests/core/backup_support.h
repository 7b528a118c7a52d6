/*
 * Builds two fixed multiviewer snapshots that the backup tests share, usually as the start and the
 * target of a restore.
 */
#pragma once

#include "backup/snapshot.h"

namespace kv::test {

// A multiviewer far from its defaults in every field, texts in two scripts.
inline backup::MultiviewSnapshot busy_multiview() {
    backup::MultiviewSnapshot s;
    s.layout = 3;      // 8 windows
    s.resolution = 7;  // 720p60
    s.resolution_display = 1;
    s.umd_display = 0;
    s.audio_meter = 0;
    s.audio_source = 12;
    s.umd_color_channel = 0;
    s.resolution_color_window = 9;
    s.border = 0;
    s.lock = 1;
    // Values are derived from the slot number so that mixed-up windows show: slot 0 gets source 16
    // and back colour 15, slot 15 gets source 1 and back colour 0. The remainder keeps the shifted
    // colours within 0..15, so slot 13 wraps to resolution text colour 0.
    for (std::size_t k = 0; k < s.windows.size(); ++k) {
        backup::WindowSettings& w = s.windows[k];
        w.source = static_cast<std::uint8_t>(16 - k);
        w.umd_text = k % 2 == 0 ? u"摄像机 " + std::u16string(1, char16_t(u'A' + k)) : u"CAM \"x\"";
        w.umd_text_color = static_cast<std::uint8_t>(k);
        w.umd_back_color = static_cast<std::uint8_t>(15 - k);
        w.resolution_text_color = static_cast<std::uint8_t>((k + 3) % 16);
        w.resolution_back_color = static_cast<std::uint8_t>((k + 7) % 16);
    }
    // These two must follow the loop, which would overwrite them; they cover a full text and an
    // empty one.
    s.windows[15].umd_text = u"1234567890123456";  // the longest a slot holds
    s.windows[14].umd_text = u"";
    return s;
}

// The simulator's factory state, as a read-back reports it.
inline backup::MultiviewSnapshot factory_multiview() {
    // Fields not set below keep the defaults of the snapshot type.
    backup::MultiviewSnapshot s;
    s.layout = 6;
    s.resolution = 0;
    s.resolution_display = 0;
    s.umd_display = 1;
    s.audio_meter = 1;
    s.audio_source = 1;
    s.border = 1;
    s.lock = 0;
    for (std::size_t k = 0; k < s.windows.size(); ++k) {
        backup::WindowSettings& w = s.windows[k];
        w.source = static_cast<std::uint8_t>(k + 1);
        const std::string text = "SDI " + std::to_string(k + 1);
        // Copying char by char is a correct conversion here because the text is pure ASCII.
        w.umd_text = std::u16string(text.begin(), text.end());
        w.umd_text_color = 7;
        w.umd_back_color = 0;
        w.resolution_text_color = 7;
        w.resolution_back_color = 0;
    }
    return s;
}

}  // namespace kv::test
