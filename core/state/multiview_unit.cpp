/*
 * Resets a unit by copying what must survive into a default-built one and moving that back over
 * it.
 */
#include "state/multiview_unit.h"

namespace kv {

void reset_unit_fields(MultiviewUnit& unit) {
    MultiviewUnit fresh;
    fresh.window_count = unit.window_count;
    for (std::size_t k = 0; k < fresh.windows.size(); ++k) {
        fresh.windows[k].source = unit.windows[k].source;
        fresh.windows[k].umd_text = unit.windows[k].umd_text;
    }
    unit = std::move(fresh);
}

}  // namespace kv
