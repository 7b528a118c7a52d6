#pragma once

#include <string>
#include <vector>

#include "app/device_search.h"
#include "ports/operator_messages.h"

namespace kv::cli {

// A search's results as lines on standard output.
class ConsoleView final : public SearchView {
public:
    void close_page() override {}
    bool list_has_entries() override { return !entries.empty(); }
    void clear_list() override { entries.clear(); }
    void insert_entry(int position, const std::string& text) override;
    void show_status(const std::string& text) override { status = text; }
    void select_first_entry() override {}
    void open_device_page() override {}

    std::vector<std::string> entries;
    std::string status;
};

// The operator's messages on standard error, the last one kept for the report.
class ConsoleMessages final : public OperatorMessages {
public:
    void error(const std::string& text, MessageButtons buttons) override;
    void notice(const std::string& text) override;

    std::string last_error;
};

}  // namespace kv::cli
