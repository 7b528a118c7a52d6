#pragma once

#include <QString>
#include <QStringList>
#include <optional>

#include "presets/preset_file.h"

namespace kv::ui {

// Presets as files in the user's configuration folder ("presets" under the
// application's configuration location), one "<name>.json" each.
class PresetStore {
public:
    // The folder, made when missing; an empty text when there is none.
    static QString folder();

    // The names of the presets of one kind (switcher routes or multiviewer
    // state), sorted; files that do not read as presets are left out.
    static QStringList names(bool matrix);

    // None when saved, otherwise what went wrong for the operator.
    static std::optional<QString> save(const QString& name, const presets::Preset& preset);

    static presets::LoadedPreset load(const QString& name);
};

}  // namespace kv::ui
