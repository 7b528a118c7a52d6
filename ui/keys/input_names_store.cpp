/*
 * Keeps names and label ties per device in one JSON file, with no copy in memory: each load or
 * save reads the file again. Several store objects on the same path therefore see each other's
 * saves. A save reads the whole file, changes one entry through put() and writes everything back,
 * so other devices and keys it does not know are carried along. When read_file() yields nothing,
 * the save stops before anything is written.
 */
#include "keys/input_names_store.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>
#include <QStandardPaths>

#include "presets/preset_file.h"

namespace kv::ui {
namespace {

constexpr char kSwitchers[] = "switchers";
constexpr char kTies[] = "label_ties";

// A missing section is normal. One that is present but not an object has to be caught, because
// toObject() would turn it into an empty object and the next put() would replace what was there.
bool is_object_or_missing(const QJsonObject& file, const char* name) {
    return !file.contains(name) || file.value(name).isObject();
}

// The whole file; an empty object when there is none yet, nothing when it cannot
// be read as ours.
std::optional<QJsonObject> read_file(const QString& path, QString* error) {
    QFile file(path);
    if (!file.exists()) {
        // An empty object rather than nothing, so that the first save can start a new file;
        // nothing is kept for failures and makes the callers stop.
        return QJsonObject{};
    }
    if (!file.open(QIODevice::ReadOnly)) {
        if (error) {
            *error = QString("%1 cannot be read: %2").arg(path, file.errorString());
        }
        return std::nullopt;
    }
    QJsonParseError parse{};
    const QJsonDocument document = QJsonDocument::fromJson(file.readAll(), &parse);
    if (parse.error != QJsonParseError::NoError || !document.isObject() ||
        !is_object_or_missing(document.object(), kSwitchers) ||
        !is_object_or_missing(document.object(), kTies)) {
        if (error) {
            *error = QString("%1 is damaged; it was left as it is.").arg(path);
        }
        return std::nullopt;
    }
    return document.object();
}

bool write_file(const QString& path, const QJsonObject& file, QString* error) {
    if (!QDir().mkpath(QFileInfo(path).absolutePath())) {
        if (error) {
            *error = QString("The folder of %1 cannot be made.").arg(path);
        }
        return false;
    }
    // Written whole or not at all: a failed write leaves the old file.
    QSaveFile out(path);
    // The order matters: commit() is reached only after the open and the write succeeded, and it
    // is the step that replaces the old file.
    if (!out.open(QIODevice::WriteOnly) ||
        out.write(QJsonDocument(file).toJson(QJsonDocument::Indented)) < 0 || !out.commit()) {
        if (error) {
            *error = QString("%1 cannot be written: %2").arg(path, out.errorString());
        }
        return false;
    }
    return true;
}

// Sets or removes one device's entry of one section.
void put(QJsonObject& file, const char* section, const QString& device,
         const std::optional<QJsonValue>& value) {
    // This is a copy of the section, so it has to be inserted again below for the change to reach
    // the file object. A missing section starts out empty.
    QJsonObject entries = file.value(section).toObject();
    if (value) {
        entries[device] = *value;
    } else {
        entries.remove(device);
    }
    file.insert(section, entries);
}

}  // namespace

QString InputNamesStore::default_path() {
    return QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation) +
           "/input-names.json";
}

InputNamesStore::InputNamesStore(QString path) : path_(std::move(path)) {}

InputNames InputNamesStore::load(const QString& device) const {
    InputNames names;
    const auto file = read_file(path_, nullptr);
    if (!file) {
        return names;
    }
    const QJsonArray list = file->value(kSwitchers).toObject().value(device).toArray();
    // A shorter list leaves the remaining names empty, entries past kMatrixPorts are ignored, and
    // an entry that is not a string reads as an empty name.
    for (qsizetype i = 0; i < list.size() && i < kMatrixPorts; ++i) {
        names.names[static_cast<std::size_t>(i)] = trimmed_name(list[i].toString().toStdString());
    }
    return names;
}

bool InputNamesStore::save(const QString& device, const InputNames& names, QString* error) const {
    auto file = read_file(path_, error);
    if (!file) {
        return false;
    }
    QJsonArray list;
    bool any = false;
    for (const std::string& name : names.names) {
        // Empty names are stored too, since the position tells the input: with only input 2 named,
        // the list begins "", "CAM 2", "".
        list.append(QString::fromStdString(name));
        any = any || !name.empty();
    }
    // With no name left, the device's entry is removed instead of being kept as a list of empty
    // strings.
    put(*file, kSwitchers, device, any ? std::optional<QJsonValue>(list) : std::nullopt);
    return write_file(path_, *file, error);
}

std::optional<presets::LabelTies> InputNamesStore::load_ties(const QString& device) const {
    const auto file = read_file(path_, nullptr);
    // Checked with contains(), because value() on a missing device would give an empty object that
    // looks like an entry.
    if (!file || !file->value(kTies).toObject().contains(device)) {
        return std::nullopt;
    }
    const QJsonObject entry = file->value(kTies).toObject().value(device).toObject();
    return presets::parse_label_ties(QJsonDocument(entry).toJson().toStdString());
}

bool InputNamesStore::save_ties(const QString& device, const presets::LabelTies& ties,
                                QString* error) const {
    auto file = read_file(path_, error);
    if (!file) {
        return false;
    }
    std::optional<QJsonValue> entry;
    // No ties means no entry: put() then removes the device, and load_ties() returns nothing for
    // it.
    if (!ties.ties.empty()) {
        const QByteArray text = QByteArray::fromStdString(presets::label_ties_json(ties));
        entry = QJsonDocument::fromJson(text).object();
    }
    put(*file, kTies, device, entry);
    return write_file(path_, *file, error);
}

void InputNamesStore::move_key(const QString& earlier, const QString& device) const {
    if (earlier.isEmpty() || device.isEmpty() || earlier == device) {
        return;
    }
    auto file = read_file(path_, nullptr);
    if (!file) {
        return;
    }
    bool moved = false;
    // Each section is judged by itself: if `device` already has names but no ties, the names stay
    // under both keys and only the ties move.
    for (const char* section : {kSwitchers, kTies}) {
        const QJsonObject entries = file->value(section).toObject();
        if (!entries.contains(earlier) || entries.contains(device)) {
            continue;
        }
        const QJsonValue value = entries[earlier];
        // Both changes are made in memory and written together below, so a failed write leaves the
        // entry under its earlier key in the file.
        put(*file, section, device, value);
        put(*file, section, earlier, std::nullopt);
        moved = true;
    }
    // This runs whenever a switcher's page is about to open, so the file is left alone when there
    // was nothing to move.
    if (moved) {
        write_file(path_, *file, nullptr);
    }
}

}  // namespace kv::ui
