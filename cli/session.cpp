#include "session.h"

namespace kv::cli {

Session::Session() {
    services.sockets = &sockets;
    services.network = &network;
    services.clock = &clock;
    services.messages = &messages;
}

}  // namespace kv::cli
