#pragma once

#include <string>
#include <vector>

#include "app/main_state.h"
#include "ports/services.h"
#include "session/device_discovery.h"
#include "session/device_session.h"
#include "session/links.h"

namespace kv {

// What a search changes in the window: its device list control, its status
// line and its device page. The panel's main window implements it; tests use a
// recorder.
class SearchView {
public:
    virtual ~SearchView() = default;
    virtual void close_page() = 0;
    virtual bool list_has_entries() = 0;
    virtual void clear_list() = 0;
    // Entry text as bytes, one character per byte.
    virtual void insert_entry(int position, const std::string& text) = 0;
    virtual void show_status(const std::string& text) = 0;
    virtual void select_first_entry() = 0;
    // Opens the page for the selected device, if any.
    virtual void open_device_page() = 0;
};

// Switchers of type 0x82 always; multiviewers (0xA1) only when the operator
// asked for them on the LAN.
bool is_listed_reply(const Datagram& d, bool lan_multiviewers);

// What a network search lists, in list order: switchers first, in the order
// they answered, then multiviewers; at most kDeviceListCapacity entries.
struct NetworkListing {
    DeviceList records{};
    std::vector<std::string> entries;  // "name_address", one char per byte
    int count = 0;
    int switchers = 0;

    // Lists every name of the reply while there is room; the positions they
    // took, in order.
    std::vector<int> add(const Datagram& reply);
};

// "scan": the search the connection mode names.
void on_scan(MainState& state, Links& links, SearchView& view);

// Both return the number of devices listed. The network search lists switchers
// of type 0x82, and multiviewers (0xA1) too when the operator turned
// m_extras.options.lan_multiviewers on. Both note every device listed, with
// when it answered, in m_extras.roster.
int network_search(MainState& state, Links& links, SearchView& view);
int serial_search(MainState& state, Links& links, SearchView& view);

// The operator chose list entry `position` (-1: none): select its device.
void select_list_entry(MainState& state, int position);

enum class PageChoice {
    Unchanged,    // nothing selected or nothing listed: the open page stays
    NoPage,       // the open page goes, and no page fits the device
    Matrix,       // a matrix switcher (type 0x81 or 0x82)
    Multiviewer,  // a multiviewer (type 0xA1)
};

// The state side of opening a device page: resets what a new page starts from
// (the LOCK, the open verified takes, the selected unit's fields but its texts
// and sources; no socket stays open) and names the page that fits the selected
// device.
PageChoice prepare_device_page(MainState& state, bool list_has_entries, Links& links,
                               DeviceSession* selected);

std::string connected_status(int count);
inline constexpr const char* kNoDeviceStatus = "No Device Connected ";
inline constexpr const char* kNoDeviceEntry = "No Device Found";
inline constexpr const char* kSearchSocketError = "Create socket err";

}  // namespace kv
