#pragma once

#include "app/main_state.h"
#include "health/device_watch.h"
#include "ports/services.h"
#include "session/links.h"

namespace kv {

// How the watch looks at the selected device; the window implements it around
// its open page.
class WatchProbe {
public:
    virtual ~WatchProbe() = default;
    // One look (reread_selected_device, then the page shows what came); true
    // when the device answered.
    virtual bool look() = 0;
    // The serial adapter is back: the page reads the device back as it does when
    // it opens. True when the device answered.
    virtual bool read_page_back() = 0;
};

struct WatchTick {
    bool looked = false;    // a look was due and the selected device was asked
    bool reopened = false;  // the lost serial port was opened again first
    bool answered = false;
    WatchChange change = WatchChange::None;
};

// Called often (a timer); does something only when the watch is on and a look is
// due on the services' clock. With a device selected: on the serial link, a port
// that was lost (not closed by the operator) is opened again under its name first
// and the page reads the device back; a port still gone, or closed by the
// operator, counts as no answer. Otherwise the probe looks. The answer goes to
// the watch, and to the roster entry of the selected device.
WatchTick watch_tick(MainState& state, Links& links, WatchProbe& probe);

}  // namespace kv
