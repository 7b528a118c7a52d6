/*
 * Keeps presets as JSON files and finds them by kind and name. Names become paths in path_of,
 * which goes through PresetStore::folder, so even a lookup makes the folder and moves earlier
 * presets into it. Reading goes through load_file, and names and load then check the kind from the
 * content, not from the folder. No state is kept between calls: each one looks at the disk again.
 */
#include "presets/preset_store.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>

#include "backup/snapshot_file.h"
#include "support/bounded_read.h"

namespace kv::ui {
namespace {

QString base_folder() {
    const QString base = QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation);
    return base.isEmpty() ? QString() : QDir(base).filePath("presets");
}

const char* subfolder(PresetKind kind) {
    return kind == PresetKind::Switcher ? "switcher" : "multiviewer";
}

presets::LoadedPreset load_file(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        return {std::nullopt, "the preset file " + path.toStdString() + " cannot be read"};
    }
    // A preset is a few kilobytes: a larger file is not one, and is not read whole.
    const QByteArray text = file.read(qint64(kMaxBackupFileBytes) + 1);
    // The extra byte asked for above tells the cases apart: a file of exactly kMaxBackupFileBytes
    // passes, and one byte more is refused.
    if (std::size_t(text.size()) > kMaxBackupFileBytes) {
        return {std::nullopt, "the preset file " + path.toStdString() + ": " + kBackupFileTooLarge};
    }
    return presets::parse_preset(std::string_view(text.constData(), std::size_t(text.size())));
}

// Presets of an earlier version lie in the base folder, one kind beside the
// other; each goes to its kind's folder unless a preset there has its name.
void move_earlier_presets(const QString& base, PresetKind kind, const QDir& to) {
    QDir from(base);
    // The list is complete before the first rename, so moving files does not disturb the loop.
    // Subfolders are not entered. A file that does not parse, is of the other kind or has a
    // namesake in the target stays where it is.
    for (const QFileInfo& info : from.entryInfoList({"*.json"}, QDir::Files, QDir::Name)) {
        const presets::LoadedPreset loaded = load_file(info.filePath());
        if (!loaded.preset || kind_of(*loaded.preset) != kind || to.exists(info.fileName())) {
            continue;
        }
        from.rename(info.fileName(), to.filePath(info.fileName()));
    }
}

// None means either a name that cannot be used or a folder that cannot be made; a caller that must
// tell them apart checks the name first, as save does.
std::optional<QString> path_of(PresetKind kind, const QString& name) {
    const auto file = presets::preset_file_name(name.toStdString());
    const QString dir = PresetStore::folder(kind);
    if (!file || dir.isEmpty()) {
        return std::nullopt;
    }
    return QDir(dir).filePath(QString::fromStdString(*file));
}

}  // namespace

// Whatever is not a MatrixSnapshot counts as a multiviewer, so a further snapshot type would be
// filed there too unless this changes.
PresetKind kind_of(const presets::Preset& preset) {
    return std::holds_alternative<backup::MatrixSnapshot>(preset.snapshot)
               ? PresetKind::Switcher
               : PresetKind::Multiviewer;
}

QString PresetStore::folder(PresetKind kind) {
    const QString base = base_folder();
    if (base.isEmpty()) {
        return {};
    }
    const QString dir = QDir(base).filePath(subfolder(kind));
    if (!QDir().mkpath(dir)) {
        return {};
    }
    move_earlier_presets(base, kind, QDir(dir));
    return dir;
}

QStringList PresetStore::names(PresetKind kind) {
    QStringList out;
    const QString dir = folder(kind);
    if (dir.isEmpty()) {
        return out;
    }
    for (const QFileInfo& info : QDir(dir).entryInfoList({"*.json"}, QDir::Files, QDir::Name)) {
        const presets::LoadedPreset loaded = load_file(info.filePath());
        if (loaded.preset && kind_of(*loaded.preset) == kind) {
            // completeBaseName cuts only the last suffix: "Show 1.2.json" gives "Show 1.2", where
            // baseName would give "Show 1".
            out << info.completeBaseName();
        }
    }
    return out;
}

// The content is not looked at, so a damaged file also counts as existing. A name that cannot be
// used gives false.
bool PresetStore::exists(PresetKind kind, const QString& name) {
    const auto path = path_of(kind, name);
    return path && QFile::exists(*path);
}

std::optional<QString> PresetStore::name_problem(const QString& name) {
    if (presets::preset_file_name(name.toStdString())) {
        return std::nullopt;
    }
    return QString(
               "\"%1\" cannot name a preset: use up to 64 letters, digits and spaces, "
               "without / \\ : * ? \" < > | or a leading dot, and not a device's name "
               "such as CON, NUL or COM1")
        .arg(name);
}

std::optional<QString> PresetStore::save(const QString& name, const presets::Preset& preset) {
    if (auto problem = name_problem(name)) {
        return problem;
    }
    const auto path = path_of(kind_of(preset), name);
    // The name has passed its check by now, so a missing path can only be the folder's doing.
    if (!path) {
        return QString("The presets folder cannot be made.");
    }
    if (const auto problem =
            backup::save_text_file(path->toStdString(), presets::preset_json(preset))) {
        return QString::fromStdString(*problem);
    }
    return std::nullopt;
}

presets::LoadedPreset PresetStore::load(PresetKind kind, const QString& name) {
    const auto path = path_of(kind, name);
    if (!path) {
        return {std::nullopt, "no such preset"};
    }
    if (!QFile::exists(*path)) {
        return {std::nullopt, "there is no preset \"" + name.toStdString() + "\""};
    }
    presets::LoadedPreset loaded = load_file(*path);
    // A file copied in by hand may hold the other kind. One that did not parse skips this test and
    // keeps the reader's own error.
    if (loaded.preset && kind_of(*loaded.preset) != kind) {
        return {std::nullopt, "\"" + name.toStdString() + "\" holds another kind of unit"};
    }
    return loaded;
}

}  // namespace kv::ui
