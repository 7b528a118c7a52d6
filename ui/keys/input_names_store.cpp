/*
 * Keeps each switcher's input names as an array inside one shared JSON document. Both load and
 * save read the file afresh through read_file, and no parsed copy is held between calls. Saving is
 * a read, change and replace of the whole document, which is how the other switchers' entries
 * survive. A file that cannot be read or understood stops a save before anything is written.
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
#include <optional>

namespace kv::ui {
namespace {

constexpr char kSwitchers[] = "switchers";

// The whole file; an empty object when there is none yet, nothing when it cannot
// be read as ours.
std::optional<QJsonObject> read_file(const QString& path, QString* error) {
    QFile file(path);
    if (!file.exists()) {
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
    // The "switchers" value may be absent but must be an object when present. Without that check
    // toObject would turn a wrong type into an empty object, and the next save would replace the
    // value.
    if (parse.error != QJsonParseError::NoError || !document.isObject() ||
        (document.object().contains(kSwitchers) && !document.object()[kSwitchers].isObject())) {
        if (error) {
            *error = QString("%1 is damaged; it was left as it is.").arg(path);
        }
        return std::nullopt;
    }
    return document.object();
}

}  // namespace

QString InputNamesStore::default_path() {
    return QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation) +
           "/input-names.json";
}

InputNamesStore::InputNamesStore(QString path) : path_(std::move(path)) {}

InputNames InputNamesStore::load(const QString& device) const {
    InputNames names;
    // Loading passes no error target, so an unreadable file simply gives default names.
    const auto file = read_file(path_, nullptr);
    if (!file) {
        return names;
    }
    // A missing key or a value of the wrong type becomes an empty object or array at each step, so
    // an unknown device ends with an empty list.
    const QJsonArray list = (*file)[kSwitchers].toObject()[device].toArray();
    // Both limits matter: a short list leaves the remaining names at their default, and extra
    // entries in a long one are ignored.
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
        // Empty names are written too, because the position in the array is the input number less
        // one: ["", "CAM 2"] names input 2.
        list.append(QString::fromStdString(name));
        any = any || !name.empty();
    }
    QJsonObject switchers = (*file)[kSwitchers].toObject();
    if (any) {
        switchers[device] = list;
    } else {
        // A device whose names are all empty loses its entry instead of keeping a list of blanks.
        switchers.remove(device);
    }
    // switchers is a copy, so the change reaches the document only when it is put back.
    file->insert(kSwitchers, switchers);

    // mkpath also succeeds when the folder already exists; on a first run it may have to be
    // created before the file can be opened.
    if (!QDir().mkpath(QFileInfo(path_).absolutePath())) {
        if (error) {
            *error = QString("The folder of %1 cannot be made.").arg(path_);
        }
        return false;
    }
    // Written whole or not at all: a failed write leaves the old file.
    QSaveFile out(path_);
    // QSaveFile writes to a temporary file, and only commit puts it in the place of the real one.
    // Its result is therefore part of the test.
    if (!out.open(QIODevice::WriteOnly) ||
        out.write(QJsonDocument(*file).toJson(QJsonDocument::Indented)) < 0 || !out.commit()) {
        if (error) {
            *error = QString("%1 cannot be written: %2").arg(path_, out.errorString());
        }
        return false;
    }
    return true;
}

}  // namespace kv::ui
