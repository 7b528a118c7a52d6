#include "presets/preset_store.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>

#include "backup/snapshot_file.h"

namespace kv::ui {
namespace {

std::optional<QString> path_of(const QString& name) {
    const auto file = presets::preset_file_name(name.toStdString());
    const QString dir = PresetStore::folder();
    if (!file || dir.isEmpty()) {
        return std::nullopt;
    }
    return QDir(dir).filePath(QString::fromStdString(*file));
}

}  // namespace

QString PresetStore::folder() {
    const QString base = QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation);
    if (base.isEmpty()) {
        return {};
    }
    const QString dir = QDir(base).filePath("presets");
    if (!QDir().mkpath(dir)) {
        return {};
    }
    return dir;
}

QStringList PresetStore::names(bool matrix) {
    QStringList out;
    const QString dir = folder();
    if (dir.isEmpty()) {
        return out;
    }
    for (const QFileInfo& info : QDir(dir).entryInfoList({"*.json"}, QDir::Files, QDir::Name)) {
        const presets::LoadedPreset loaded = load(info.completeBaseName());
        if (loaded.preset &&
            std::holds_alternative<backup::MatrixSnapshot>(loaded.preset->snapshot) == matrix) {
            out << info.completeBaseName();
        }
    }
    return out;
}

std::optional<QString> PresetStore::save(const QString& name, const presets::Preset& preset) {
    const auto path = path_of(name);
    if (!path) {
        return QString(
                   "\"%1\" cannot name a preset: use up to 64 letters, digits and spaces, "
                   "without / \\ : * ? \" < > | or a leading dot, and not a device's name "
                   "such as CON, NUL or COM1")
            .arg(name);
    }
    if (const auto problem =
            backup::save_text_file(path->toStdString(), presets::preset_json(preset))) {
        return QString::fromStdString(*problem);
    }
    return std::nullopt;
}

presets::LoadedPreset PresetStore::load(const QString& name) {
    const auto path = path_of(name);
    if (!path) {
        return {std::nullopt, "no such preset"};
    }
    QFile file(*path);
    if (!file.open(QIODevice::ReadOnly)) {
        return {std::nullopt, "the preset \"" + name.toStdString() + "\" cannot be read"};
    }
    const QByteArray text = file.readAll();
    return presets::parse_preset(std::string_view(text.constData(), std::size_t(text.size())));
}

}  // namespace kv::ui
