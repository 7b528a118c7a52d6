#pragma once

#include <QTimer>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace kv::gateway {

// A switcher's input and output labels as router clients set them.
struct SwitcherLabels {
    std::vector<std::string> inputs;
    std::vector<std::string> outputs;
};

// The labels the gateway keeps across restarts, per switcher name, in one JSON
// file written whole (a new file moved into place) shortly after a change.
// Without a path nothing is kept.
class LabelStore {
public:
    explicit LabelStore(std::string path);
    LabelStore(const LabelStore&) = delete;
    LabelStore& operator=(const LabelStore&) = delete;
    ~LabelStore();

    // Reads the file; a missing file is an empty store. What is wrong otherwise.
    std::optional<std::string> load();
    // The labels kept for a switcher; none when nothing was kept.
    std::optional<SwitcherLabels> labels_of(const std::string& switcher) const;
    void set(const std::string& switcher, SwitcherLabels labels);
    // Writes what changed now (at exit).
    void flush();

private:
    bool write();

    std::string path_;
    std::map<std::string, SwitcherLabels> labels_;
    QTimer save_timer_;
    bool dirty_ = false;
};

}  // namespace kv::gateway
