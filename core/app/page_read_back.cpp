#include "app/page_read_back.h"

#include "multiview/multiview_read_back.h"
#include "multiview/multiview_state.h"

namespace kv {

void note_multiview_read_back(MainState& state, const DeviceSession& unit, AskOutcome outcome,
                              bool by_the_page) {
    if (by_the_page && read_back_counts(unit.link(), outcome)) {
        state.multiview_page.m_read_back_done = 1;
    }
    if (outcome != AskOutcome::Taken) {
        return;
    }
    show_preview_flags(unit.multiviewer, state.multiview_page);
    if (unit.link() == LinkKind::Serial) {
        state.m_serial_device_type = unit.reported_type;
    }
}

}  // namespace kv
