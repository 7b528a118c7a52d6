#pragma once

#include <string>

#include "app/panel_extras.h"

namespace kv::ui {

// What the panel remembers between runs: the LAN search's multiviewers, the
// devices whose takes are verified, and the watch's interval (the watch itself
// starts off every run: it sends, so the operator turns it on). Kept in an INI
// file at `path`; an empty path remembers nothing.
struct RememberedSettings {
    PanelOptions options;
    int watch_interval_ms = DeviceWatch::kDefaultIntervalMs;
};

RememberedSettings load_settings(const std::string& path);
void save_settings(const std::string& path, const RememberedSettings& settings);

// Where the panel keeps them for this user.
std::string default_settings_path();

}  // namespace kv::ui
