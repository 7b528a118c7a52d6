#include "gateway/panel_names.h"

#include <nlohmann/json.hpp>

#include "protocol/matrix_texts.h"
#include "protocol/umd_label.h"

namespace kv::gateway {

std::optional<std::vector<std::string>> panel_input_names(std::string_view json_text,
                                                          std::string_view key) {
    const auto root = nlohmann::json::parse(json_text, nullptr, /*allow_exceptions=*/false);
    if (!root.is_object()) {
        return std::nullopt;
    }
    const auto switchers = root.find("switchers");
    if (switchers == root.end() || !switchers->is_object()) {
        return std::nullopt;
    }
    const auto names = switchers->find(std::string(key));
    if (names == switchers->end() || !names->is_array()) {
        return std::nullopt;
    }
    std::vector<std::string> out(kMatrixPorts);
    for (std::size_t i = 0; i < out.size() && i < names->size(); ++i) {
        const auto& name = (*names)[i];
        // A router client reads one label a line: what could break a line, or
        // a label, is left out.
        if (name.is_string() && !utf8_umd_label_problem(name.get<std::string>())) {
            out[i] = name.get<std::string>();
        }
    }
    return out;
}

}  // namespace kv::gateway
