#pragma once

#include <QString>
#include <QStringList>
#include <optional>

#include "presets/preset_file.h"

namespace kv::ui {

// Switcher presets and multiviewer presets have names of their own: both may be
// called "Show A".
enum class PresetKind { Switcher, Multiviewer };

// Presets as files in the user's configuration folder, one "<name>.json" each,
// under "presets/switcher" or "presets/multiviewer". Presets an earlier version
// kept in "presets" itself move to the folder of their kind.
class PresetStore {
public:
    // The kind's folder, made when missing; an empty text when there is none.
    static QString folder(PresetKind kind);

    // The names of the kind's presets, sorted; files that do not read as
    // presets of the kind are left out.
    static QStringList names(PresetKind kind);

    static bool exists(PresetKind kind, const QString& name);

    // None when saved (a preset of that name is replaced), otherwise what went
    // wrong for the operator. The snapshot's kind decides the folder.
    static std::optional<QString> save(const QString& name, const presets::Preset& preset);

    static presets::LoadedPreset load(PresetKind kind, const QString& name);

    // "Show A" cannot name a preset because ...; none for a good name.
    static std::optional<QString> name_problem(const QString& name);
};

PresetKind kind_of(const presets::Preset& preset);

}  // namespace kv::ui
