#include <sys/wait.h>
#include <unistd.h>
#include <xcb/damage.h>
#include <xcb/xcb.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <set>
#include <string_view>

// Starts a program on the X display and reports when the first pixels of its
// first mapped top-level window reach the screen, in milliseconds from just
// before the program was started. It watches from outside, through the X
// server's Damage extension, so every program is timed the same way whatever
// it does inside. The program is ended once its pixels have been seen (or after
// the time-out).
//
//   kv_first_pixels [--timeout-ms N] program [args...]
namespace {

double now_ms() {
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) / 1e6;
}

bool has_damage(xcb_connection_t* x) {
    const xcb_query_extension_reply_t* ext = xcb_get_extension_data(x, &xcb_damage_id);
    if (ext == nullptr || !ext->present)
        return false;
    xcb_damage_query_version_reply_t* version = xcb_damage_query_version_reply(
        x, xcb_damage_query_version(x, XCB_DAMAGE_MAJOR_VERSION, XCB_DAMAGE_MINOR_VERSION),
        nullptr);
    const bool ok = version != nullptr;
    std::free(version);
    return ok;
}

}  // namespace

int main(int argc, char** argv) {
    int first_arg = 1;
    double timeout_ms = 10000;
    if (argc > 2 && std::string_view(argv[1]) == "--timeout-ms") {
        timeout_ms = std::atof(argv[2]);
        first_arg = 3;
    }
    if (first_arg >= argc) {
        std::fprintf(stderr, "usage: kv_first_pixels [--timeout-ms N] program [args...]\n");
        return 2;
    }
    xcb_connection_t* x = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(x)) {
        std::fprintf(stderr, "no X display (DISPLAY=%s)\n", std::getenv("DISPLAY"));
        return 1;
    }
    if (!has_damage(x)) {
        std::fprintf(stderr, "the X server has no Damage extension\n");
        return 1;
    }
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(x)).data->root;
    // New top-level windows, and their mapping, are reported on the root.
    const std::uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
    xcb_change_window_attributes(x, root, XCB_CW_EVENT_MASK, &mask);
    // The watch is in place before the program starts.
    std::free(xcb_get_input_focus_reply(x, xcb_get_input_focus(x), nullptr));
    const std::uint8_t damage_event =
        xcb_get_extension_data(x, &xcb_damage_id)->first_event + XCB_DAMAGE_NOTIFY;

    const double start = now_ms();
    const pid_t child = fork();
    if (child == 0) {
        execvp(argv[first_arg], argv + first_arg);
        std::perror(argv[first_arg]);
        _exit(127);
    }
    if (child < 0) {
        std::perror("fork");
        return 1;
    }

    // Damage goes on every top-level window as it is created, before anything
    // can be drawn into it; only a window that is mapped counts.
    std::set<xcb_window_t> mapped;
    double seen_ms = -1;
    const int fd = xcb_get_file_descriptor(x);
    while (seen_ms < 0 && now_ms() - start < timeout_ms) {
        xcb_generic_event_t* event = xcb_poll_for_event(x);
        if (event == nullptr) {
            if (xcb_connection_has_error(x))
                break;
            fd_set readable;
            FD_ZERO(&readable);
            FD_SET(fd, &readable);
            timeval wait{0, 20000};
            if (select(fd + 1, &readable, nullptr, nullptr, &wait) == 0 &&
                waitpid(child, nullptr, WNOHANG) == child) {
                std::fprintf(stderr, "%s ended before it drew a window\n", argv[first_arg]);
                return 1;
            }
            continue;
        }
        const std::uint8_t type = event->response_type & 0x7F;
        if (type == XCB_CREATE_NOTIFY) {
            const auto* created = reinterpret_cast<xcb_create_notify_event_t*>(event);
            if (created->parent == root) {
                xcb_damage_create(x, xcb_generate_id(x), created->window,
                                  XCB_DAMAGE_REPORT_LEVEL_NON_EMPTY);
                xcb_flush(x);
            }
        } else if (type == XCB_MAP_NOTIFY) {
            mapped.insert(reinterpret_cast<xcb_map_notify_event_t*>(event)->window);
        } else if (type == damage_event) {
            const auto* damage = reinterpret_cast<xcb_damage_notify_event_t*>(event);
            if (mapped.count(damage->drawable) != 0)
                seen_ms = now_ms() - start;
        }
        std::free(event);
    }
    kill(child, SIGTERM);
    waitpid(child, nullptr, 0);
    xcb_disconnect(x);
    if (seen_ms < 0) {
        std::fprintf(stderr, "no pixels within %.0f ms\n", timeout_ms);
        return 1;
    }
    std::printf("first pixels %.1f ms\n", seen_ms);
    return 0;
}
