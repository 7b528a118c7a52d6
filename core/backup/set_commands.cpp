/*
 * Words set commands as short English phrases for people to read. Each describe overload switches
 * on the command's kind and reads only the members that kind uses, leaving the wording of colours,
 * resolutions and switches to field_text. Nothing is checked here, so a command with values out of
 * range still gets a description.
 */
#include "backup/set_commands.h"

#include "backup/field_text.h"

namespace kv::backup {
namespace {

// Colour commands use window 0 for the whole unit, which must not be printed as "window 0".
std::string channel_text(int channel) {
    return channel == 0 ? "every window" : "window " + std::to_string(channel);
}

std::string colour_command(const char* what, const MultiviewCommand& c) {
    return std::string(what) + " " + colour_text(c.value) + ", " + channel_text(c.window);
}

}  // namespace

std::string describe(const MultiviewCommand& c) {
    const std::string window = "window " + std::to_string(c.window);
    switch (c.setting) {
        case MultiviewSetting::Layout:
            // The value is a layout index, but the text gives the number of windows; an index
            // outside the table reads "layout 0 windows".
            return "layout " + std::to_string(layout_windows(c.value)) + " windows";
        case MultiviewSetting::WindowSource:
            return window + " source " + std::to_string(c.value);
        case MultiviewSetting::UmdText:
            return window + " UMD text " + quoted(c.text);
        case MultiviewSetting::UmdDisplay:
            return std::string("UMD display ") + on_off_text(c.value);
        case MultiviewSetting::UmdTextColor:
            return colour_command("UMD text colour", c);
        case MultiviewSetting::UmdBackColor:
            return colour_command("UMD background colour", c);
        case MultiviewSetting::ResolutionTextColor:
            return colour_command("resolution text colour", c);
        case MultiviewSetting::ResolutionBackColor:
            return colour_command("resolution background colour", c);
        case MultiviewSetting::Resolution:
            return "resolution " + resolution_text(c.value);
        case MultiviewSetting::ResolutionDisplay:
            return std::string("resolution display ") + on_off_text(c.value);
        case MultiviewSetting::AudioMeter:
            return std::string("audio meter ") + on_off_text(c.value);
        case MultiviewSetting::AudioSource:
            return "audio source " + std::to_string(c.value);
        case MultiviewSetting::Border:
            return std::string("border ") + on_off_text(c.value);
        case MultiviewSetting::Lock:
            return std::string("lock ") + on_off_text(c.value);
    }
    // Reached only by a value that is none of the enumerators, such as one cast from a stray byte.
    return "unknown setting";
}

std::string describe(const MatrixCommand& c) {
    switch (c.action) {
        case MatrixAction::Route: {
            std::string text = "input " + std::to_string(c.input) + " to output";
            // The ending completes the word "output" from the line above: one output gives "input
            // 3 to output 4", several give "input 3 to outputs 1, 4, 8".
            text += c.outputs.size() == 1 ? " " : "s ";
            for (std::size_t i = 0; i < c.outputs.size(); ++i) {
                // std::to_string is needed because a std::uint8_t appended directly to a string
                // would go in as a character, not as digits.
                text += (i == 0 ? "" : ", ") + std::to_string(c.outputs[i]);
            }
            return text;
        }
        case MatrixAction::OneToAll:
            return "input " + std::to_string(c.input) + " to every output";
        case MatrixAction::OneToOne:
            return "every input to its own output";
    }
    return "unknown action";
}

}  // namespace kv::backup
