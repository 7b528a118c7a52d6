#pragma once

#include <QString>

#include "matrix/input_names.h"

namespace kv::ui {

// The input names of every switcher the operator named, in one JSON file of the
// user's configuration, keyed by the device list's entry for the switcher (its
// name and address, "MATRIX_192.168.1.50", or its name on the serial line):
//   {"switchers": {"MATRIX_192.168.1.50": ["CAM 1", "", ...]}}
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

private:
    QString path_;
};

}  // namespace kv::ui
