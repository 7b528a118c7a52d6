#pragma once

#include <QString>
#include <optional>

#include "state/input_names.h"
#include "presets/route_labels.h"

namespace kv::ui {

// The operator's set-up of every switcher, in one JSON file of the user's
// configuration: the input names and the label ties, each keyed by the
// switcher's set-up key (switcher_setup_key):
//   {"switchers": {"name:MATRIX number:1": ["CAM 1", "", ...]},
//    "label_ties": {"name:MATRIX number:1": {"switcher": ..., "multiviewer": ..., "ties": [...]}}}
class InputNamesStore {
public:
    // input-names.json in the application's configuration folder.
    static QString default_path();

    explicit InputNamesStore(QString path = default_path());

    const QString& path() const { return path_; }

    // The names kept for `device`; none when the device, or the file, has none.
    // A damaged file reads as no names and is never written over.
    InputNames load(const QString& device) const;

    // Keeps `names` for `device` beside the other switchers' names. False, with
    // the reason, when the file could not be written (or is damaged).
    bool save(const QString& device, const InputNames& names, QString* error) const;

    // The label ties kept for `device`; none when there are none.
    std::optional<presets::LabelTies> load_ties(const QString& device) const;
    bool save_ties(const QString& device, const presets::LabelTies& ties, QString* error) const;

    // What was kept under `earlier` (the key of an older version of the panel)
    // moves to `device` when `device` holds nothing yet; nothing is dropped: a
    // file that cannot be written keeps it where it was.
    void move_key(const QString& earlier, const QString& device) const;

private:
    QString path_;
};

}  // namespace kv::ui
