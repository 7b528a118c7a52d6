/*
 * Carries the remembered panel options to and from an INI file through QSettings, with the same
 * three key strings used for reading and for writing. Loading starts from a default-built record
 * and replaces what the file supplies, so a first run needs no special case.
 */
#include "health/panel_settings.h"

#include <QSettings>
#include <QStandardPaths>
#include <QStringList>

namespace kv::ui {
namespace {

const char* const kLanMultiviewers = "search/lan_multiviewers";
const char* const kVerifiedDevices = "takes/verified_devices";
const char* const kWatchInterval = "watch/interval_ms";

}  // namespace

RememberedSettings load_settings(const std::string& path) {
    RememberedSettings remembered;
    if (path.empty()) {
        return remembered;
    }
    QSettings settings(QString::fromStdString(path), QSettings::IniFormat);
    remembered.options.lan_multiviewers = settings.value(kLanMultiviewers, false).toBool();
    for (const QString& key : settings.value(kVerifiedDevices).toStringList()) {
        remembered.options.verified_devices.insert(key.toStdString());
    }
    bool ok = false;
    // toInt clears ok for an absent or non-numeric value, so the record's default interval stays
    // instead of becoming 0.
    const int interval = settings.value(kWatchInterval).toInt(&ok);
    if (ok) {
        remembered.watch_interval_ms = interval;
    }
    return remembered;
}

void save_settings(const std::string& path, const RememberedSettings& remembered) {
    if (path.empty()) {
        return;
    }
    QSettings settings(QString::fromStdString(path), QSettings::IniFormat);
    settings.setValue(kLanMultiviewers, remembered.options.lan_multiviewers);
    QStringList verified;
    for (const std::string& key : remembered.options.verified_devices) {
        verified << QString::fromStdString(key);
    }
    settings.setValue(kVerifiedDevices, verified);
    settings.setValue(kWatchInterval, remembered.watch_interval_ms);
    // setValue changes only the settings object's memory; sync writes it out before the function
    // returns.
    settings.sync();
}

std::string default_settings_path() {
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation);
    // Without a folder the path stays empty, which load and save treat as nothing to do; joining
    // anyway would give "/panel.ini" at the root.
    return folder.isEmpty() ? std::string() : (folder + "/panel.ini").toStdString();
}

}  // namespace kv::ui
