/*
 * Renders device state and state changes for the command line, as text lines through Report and as
 * JSON values for its result. The text lines vanish in JSON mode because Report::line() drops
 * them, so callers need not test the mode themselves.
 */
#include "state_output.h"

#include <QJsonArray>
#include <QJsonDocument>

#include "backup/field_text.h"

namespace kv::cli {

// Parses the text back into an object, so the fields are the ones the backup writer chose. Text
// that does not parse, or whose top level is not an object, gives an empty object and no error.
QJsonObject snapshot_object(const std::string& snapshot_json) {
    return QJsonDocument::fromJson(QByteArray::fromStdString(snapshot_json)).object();
}

void print_multiview_state(const Report& report, const backup::MultiviewSnapshot& s) {
    using namespace backup;
    // A value no table holds is shown as the unit sent it, and said to be one.
    report.line("layout_windows: " +
                (s.unknown_window_count
                     ? std::to_string(*s.unknown_window_count) + " (not a layout this tool knows)"
                     : std::to_string(layout_windows(s.layout))));
    report.line("resolution: " + (s.unknown_resolution_code
                                      ? "code " + std::to_string(*s.unknown_resolution_code) +
                                            " (not a resolution this tool knows)"
                                      : resolution_text(s.resolution)));
    report.line(std::string("resolution_display: ") + on_off_text(s.resolution_display));
    report.line(std::string("umd_display: ") + on_off_text(s.umd_display));
    report.line(std::string("audio_meter: ") + on_off_text(s.audio_meter));
    report.line("audio_source: " + std::to_string(s.audio_source));
    report.line(std::string("border: ") + on_off_text(s.border));
    report.line(std::string("lock: ") + on_off_text(s.lock));
    // Windows are numbered from 1 in the output. When a window carries a text length, the line
    // says "none" with that length in place of the quoted text, so a missing text cannot be
    // mistaken for an empty one.
    for (std::size_t k = 0; k < s.windows.size(); ++k) {
        const WindowSettings& w = s.windows[k];
        report.line("window " + std::to_string(k + 1) + ": source " + std::to_string(w.source) +
                    ", umd_text " +
                    (w.umd_text_length
                         ? "none (slot length " + std::to_string(*w.umd_text_length) + ")"
                         : quoted(w.umd_text)) +
                    ", umd_text_color " + colour_text(w.umd_text_color) + ", umd_back_color " +
                    colour_text(w.umd_back_color) + ", resolution_text_color " +
                    colour_text(w.resolution_text_color) + ", resolution_back_color " +
                    colour_text(w.resolution_back_color));
    }
}

// One pass fills both forms. A field "border" going from "off" to "on" prints "  border: off ->
// on" and adds one object with the same three strings.
void report_changes(Report& report, const char* key,
                    const std::vector<backup::FieldChange>& changes) {
    QJsonArray list;
    for (const backup::FieldChange& c : changes) {
        report.line("  " + c.field + ": " + c.before + " -> " + c.after);
        list.append(QJsonObject{{"field", to_qstring(c.field)},
                                {"old", to_qstring(c.before)},
                                {"new", to_qstring(c.after)}});
    }
    // Stored even when there were no changes, so a script finds an empty array under the key. An
    // earlier list under the same key is replaced.
    report.result()[key] = list;
}

}  // namespace kv::cli
