/*
 * Points the services at the session's own members, which must outlive their use.
 */
#include "session.h"

namespace kv::cli {

Session::Session() {
    services.sockets = &tapped_sockets;
    services.traffic = &tap;
    services.network = &network;
    services.clock = &clock;
    services.messages = &messages;
}

}  // namespace kv::cli
