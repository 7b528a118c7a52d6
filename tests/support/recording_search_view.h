#pragma once

#include <string>
#include <vector>

#include "app/device_search.h"

namespace kv::test {

// Stands in for the main window in a search: keeps the device list as the
// window would show it, each insert as the search made it, the status line and
// how often a page was opened.
class RecordingSearchView final : public SearchView {
public:
    struct Insert {
        int position;
        std::string text;
        friend bool operator==(const Insert&, const Insert&) = default;
    };

    void close_page() override { ++pages_closed; }
    bool list_has_entries() override { return !entries.empty(); }
    void clear_list() override {
        entries.clear();
        inserts.clear();
    }
    void insert_entry(int position, const std::string& text) override {
        entries.insert(entries.begin() + position, text);
        inserts.push_back({position, text});
    }
    void show_status(const std::string& text) override { status = text; }
    void select_first_entry() override { ++first_entry_selected; }
    void open_device_page() override { ++pages_opened; }

    // The list's entries in order, and the inserts since it was last cleared.
    std::vector<std::string> entries;
    std::vector<Insert> inserts;
    std::string status;
    int pages_closed = 0;
    int first_entry_selected = 0;
    int pages_opened = 0;
};

}  // namespace kv::test
