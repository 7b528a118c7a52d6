#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kv::gateway {

// A switcher's input names from the panel's input-names.json text
// ({"switchers": {KEY: ["CAM 1", ...]}}): one per input, "" where the panel
// has none or the name could not be a label. None when the text is not such a
// file or holds nothing under `key`.
std::optional<std::vector<std::string>> panel_input_names(std::string_view json_text,
                                                          std::string_view key);

}  // namespace kv::gateway
