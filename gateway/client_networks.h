#pragma once

#include <QHostAddress>
#include <string>
#include <vector>

#include "gateway/gateway_config.h"

namespace kv::gateway {

// Whether a client (TCP) or a sender (datagram) is on one of the networks the
// configuration lets in.
bool is_allowed_client(const QHostAddress& peer, const std::vector<ClientNetwork>& networks);

// "192.168.1.9:50123", for the log.
std::string peer_words(const QHostAddress& address, quint16 port);

}  // namespace kv::gateway
