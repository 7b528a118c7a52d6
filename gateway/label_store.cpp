/*
 * Holds each switcher's labels in memory and mirrors them to a JSON file. load() fills the map at
 * start; set() changes it at once and marks it dirty, and a short timer or flush() later calls
 * write(), which saves the whole map. With an empty path the labels live in memory only.
 */
#include "label_store.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>

#include "gateway_log.h"

namespace kv::gateway {
namespace {

constexpr int kSaveDelayMs = 200;
constexpr int kFormatVersion = 1;

QJsonArray to_json(const std::vector<std::string>& labels) {
    QJsonArray out;
    for (const std::string& l : labels) {
        out.append(QString::fromUtf8(l.data(), static_cast<qsizetype>(l.size())));
    }
    return out;
}

// An element that is not a string becomes an empty label instead of being skipped, so later ones
// keep their index. A value that is not an array gives no labels.
std::vector<std::string> from_json(const QJsonValue& value) {
    std::vector<std::string> out;
    for (const QJsonValue& v : value.toArray()) {
        out.push_back(v.toString().toStdString());
    }
    return out;
}

}  // namespace

LabelStore::LabelStore(std::string path) : path_(std::move(path)) {
    save_timer_.setSingleShot(true);
    QObject::connect(&save_timer_, &QTimer::timeout, [this] { write(); });
}

// Saves a change that was still waiting for the timer.
LabelStore::~LabelStore() {
    flush();
}

std::optional<std::string> LabelStore::load() {
    if (path_.empty()) {
        return std::nullopt;
    }
    QFile file(QString::fromStdString(path_));
    if (!file.exists()) {
        return std::nullopt;
    }
    if (!file.open(QIODevice::ReadOnly)) {
        return "state file " + path_ + ": " + file.errorString().toStdString();
    }
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(file.readAll(), &error);
    if (doc.isNull() || !doc.isObject()) {
        return "state file " + path_ + ": not the gateway's JSON (" +
               error.errorString().toStdString() + ")";
    }
    // A missing or mistyped "switchers" reads as an empty object, which loads nothing and is no
    // error.
    const QJsonObject switchers = doc.object().value("switchers").toObject();
    for (auto it = switchers.begin(); it != switchers.end(); ++it) {
        const QJsonObject one = it.value().toObject();
        labels_[it.key().toStdString()] = {from_json(one.value("input_labels")),
                                           from_json(one.value("output_labels"))};
    }
    return std::nullopt;
}

std::optional<SwitcherLabels> LabelStore::labels_of(const std::string& switcher) const {
    const auto it = labels_.find(switcher);
    if (it == labels_.end()) {
        return std::nullopt;
    }
    return it->second;
}

void LabelStore::set(const std::string& switcher, SwitcherLabels labels) {
    labels_[switcher] = std::move(labels);
    if (path_.empty()) {
        return;
    }
    dirty_ = true;
    // A running timer is not restarted, so steady changes cannot put off the save: sets at 0, 50
    // and 150 ms share one write at about 200 ms.
    if (!save_timer_.isActive()) {
        save_timer_.start(kSaveDelayMs);
    }
}

void LabelStore::flush() {
    save_timer_.stop();
    if (dirty_) {
        write();
    }
}

bool LabelStore::write() {
    QJsonObject switchers;
    for (const auto& [name, labels] : labels_) {
        QJsonObject one;
        one["input_labels"] = to_json(labels.inputs);
        one["output_labels"] = to_json(labels.outputs);
        switchers[QString::fromStdString(name)] = one;
    }
    QJsonObject root;
    root["version"] = kFormatVersion;
    root["switchers"] = switchers;
    // Written beside the old file and moved over it, so a crash or a full disk
    // never leaves half a file.
    QSaveFile file(QString::fromStdString(path_));
    if (!file.open(QIODevice::WriteOnly) ||
        file.write(QJsonDocument(root).toJson(QJsonDocument::Indented)) < 0 || !file.commit()) {
        log_line("state file " + path_ + ": cannot be written (" +
                 file.errorString().toStdString() + ")");
        return false;
    }
    // Cleared only after commit() succeeded: after a failure the next set() or flush() tries
    // again.
    dirty_ = false;
    return true;
}

}  // namespace kv::gateway
