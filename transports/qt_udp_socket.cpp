#include "qt_udp_socket.h"

#include <QNetworkInterface>
#include <QVariant>

#ifdef Q_OS_WIN
#include <winsock2.h>
#else
#include <sys/socket.h>
#endif

namespace kv {
namespace {

// Every switcher on the LAN answers a discovery within a few milliseconds, and a
// small datagram costs the kernel far more buffer than its size: at the default
// size a burst of 128 replies overflows before the search reads the first one.
constexpr int kReceiveBufferBytes = 1 << 20;

// Qt switches broadcast on for every UDP socket it creates; a socket meant for
// one device must not be able to reach every unit on the LAN.
bool set_broadcast_option(QUdpSocket& socket, bool on) {
    const auto descriptor = socket.socketDescriptor();
    if (descriptor < 0) {
        return false;
    }
    const int value = on ? 1 : 0;
#ifdef Q_OS_WIN
    return ::setsockopt(static_cast<SOCKET>(descriptor), SOL_SOCKET, SO_BROADCAST,
                        reinterpret_cast<const char*>(&value), sizeof value) == 0;
#else
    return ::setsockopt(static_cast<int>(descriptor), SOL_SOCKET, SO_BROADCAST, &value,
                        sizeof value) == 0;
#endif
}

}  // namespace

QtDatagramSocket::QtDatagramSocket() : socket_(std::make_unique<QUdpSocket>()) {}

bool QtDatagramSocket::bind(Ipv4Endpoint local, bool allow_broadcast) {
    // DontShareAddress without the reuse hint: a port held by another program
    // makes the bind fail instead of quietly sharing it.
    if (!socket_->bind(QHostAddress(local.address), local.port,
                       QAbstractSocket::DontShareAddress)) {
        return false;
    }
    if (!set_broadcast_option(*socket_, allow_broadcast)) {
        socket_->close();
        return false;
    }
    // A smaller buffer than asked for (a low rmem_max) still works, only with
    // less room for bursts, so the answer is not checked.
    socket_->setSocketOption(QAbstractSocket::ReceiveBufferSizeSocketOption, kReceiveBufferBytes);
    return true;
}

bool QtDatagramSocket::send_to(const std::uint8_t* bytes, std::size_t count, Ipv4Endpoint to) {
    const qint64 written =
        socket_->writeDatagram(reinterpret_cast<const char*>(bytes), static_cast<qint64>(count),
                               QHostAddress(to.address), to.port);
    return written == static_cast<qint64>(count);
}

bool QtDatagramSocket::wait_readable(std::chrono::milliseconds timeout) {
    if (socket_->hasPendingDatagrams()) {
        return true;
    }
    if (timeout.count() <= 0) {
        return socket_->waitForReadyRead(0) || socket_->hasPendingDatagrams();
    }
    return socket_->waitForReadyRead(static_cast<int>(timeout.count())) ||
           socket_->hasPendingDatagrams();
}

std::optional<Datagram> QtDatagramSocket::receive() {
    if (!socket_->hasPendingDatagrams()) {
        return std::nullopt;
    }
    const qint64 size = socket_->pendingDatagramSize();
    if (size < 0) {
        return std::nullopt;
    }
    Datagram datagram;
    datagram.bytes.resize(static_cast<std::size_t>(size));
    QHostAddress sender;
    quint16 sender_port = 0;
    const qint64 read = socket_->readDatagram(reinterpret_cast<char*>(datagram.bytes.data()), size,
                                              &sender, &sender_port);
    if (read < 0) {
        return std::nullopt;
    }
    datagram.bytes.resize(static_cast<std::size_t>(read));
    bool is_ipv4 = false;
    datagram.from = {sender.toIPv4Address(&is_ipv4), sender_port};
    return datagram;
}

std::uint16_t QtDatagramSocket::local_port() const {
    return socket_->localPort();
}

bool QtDatagramSocket::broadcast_enabled() const {
    const auto descriptor = socket_->socketDescriptor();
    if (descriptor < 0) {
        return false;
    }
    int value = 0;
#ifdef Q_OS_WIN
    int size = sizeof value;
    ::getsockopt(static_cast<SOCKET>(descriptor), SOL_SOCKET, SO_BROADCAST,
                 reinterpret_cast<char*>(&value), &size);
#else
    socklen_t size = sizeof value;
    ::getsockopt(static_cast<int>(descriptor), SOL_SOCKET, SO_BROADCAST, &value, &size);
#endif
    return value != 0;
}

int QtDatagramSocket::receive_buffer_bytes() const {
    return socket_->socketOption(QAbstractSocket::ReceiveBufferSizeSocketOption).toInt();
}

std::unique_ptr<DatagramSocket> QtDatagramSocketFactory::create() {
    return std::make_unique<QtDatagramSocket>();
}

std::vector<std::uint32_t> QtNetworkInfo::local_broadcast_addresses() {
    std::vector<std::uint32_t> addresses;
    for (const QNetworkInterface& iface : QNetworkInterface::allInterfaces()) {
        for (const QNetworkAddressEntry& entry : iface.addressEntries()) {
            bool ok = false;
            const quint32 broadcast = entry.broadcast().toIPv4Address(&ok);
            if (ok && broadcast != 0) {
                addresses.push_back(broadcast);
            }
        }
    }
    return addresses;
}

}  // namespace kv
