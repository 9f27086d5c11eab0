// The channel between editors of one user: a local socket with user-only access that the
// running editor listens on. A later editor sends one request line and waits for the answer.
#include "platform/qt/qt_dialogs.h"

#include <QElapsedTimer>
#include <QLocalServer>
#include <QLocalSocket>
#include <QPointer>
#include <QTimer>

namespace vantor {

namespace {

constexpr int kConnectTimeoutMs = 2000;
constexpr int kAckTimeoutMs = 5000;

// Reads one answer line; empty on timeout or a closed connection.
QByteArray ReadLine(QLocalSocket &socket, int timeoutMs) {
    QElapsedTimer clock;
    clock.start();
    while (!socket.canReadLine()) {
        int left = timeoutMs - static_cast<int>(clock.elapsed());
        if (left <= 0 || socket.state() != QLocalSocket::ConnectedState)
            return {};
        socket.waitForReadyRead(std::min(left, 1000));
    }
    return socket.readLine().trimmed();
}

} // namespace

InstanceChannel::InstanceChannel(std::function<void()> handoff, std::function<void()> activate)
    : handoff_(std::move(handoff)), activate_(std::move(activate)) {}

InstanceChannel::~InstanceChannel() {
    if (server_)
        server_->close();
}

bool InstanceChannel::Listen(const QString &name) {
    // The server puts its socket in place by renaming, which would take the name from an
    // editor that is running: ask first.
    if (Exists(name))
        return false;
    // What is left is a socket of an editor that ended without closing it.
    QLocalServer::removeServer(name);
    server_ = std::make_unique<QLocalServer>();
    server_->setSocketOptions(QLocalServer::UserAccessOption);
    if (!server_->listen(name)) {
        server_.reset();
        return false;
    }
    QObject::connect(server_.get(), &QLocalServer::newConnection, server_.get(), [this] {
        while (QLocalSocket *socket = server_->nextPendingConnection()) {
            QObject::connect(socket, &QLocalSocket::disconnected, socket,
                             &QLocalSocket::deleteLater);
            QObject::connect(socket, &QLocalSocket::readyRead, socket, [this, socket] {
                while (socket->canReadLine()) {
                    const QByteArray request = socket->readLine().trimmed();
                    std::function<void()> action;
                    if (request == kHandoffRequest)
                        action = handoff_;
                    else if (request == kActivateRequest)
                        action = activate_;
                    else
                        continue;
                    socket->write("ACK\n");
                    socket->flush();
                    // Handled from the event loop, not inside the socket's signal: the
                    // hand-off may ask the user before it opens the file.
                    QPointer<QLocalSocket> client = socket;
                    QTimer::singleShot(0, server_.get(), [action, client] {
                        action();
                        if (client && client->state() == QLocalSocket::ConnectedState) {
                            client->write("DONE\n");
                            client->flush();
                        }
                    });
                }
            });
        }
    });
    return true;
}

bool InstanceChannel::Request(const QString &name, const char *request, int handledTimeoutMs) {
    QLocalSocket socket;
    socket.connectToServer(name);
    if (!socket.waitForConnected(kConnectTimeoutMs))
        return false;
    socket.write(QByteArray(request) + '\n');
    if (!socket.waitForBytesWritten(kConnectTimeoutMs))
        return false;
    if (ReadLine(socket, kAckTimeoutMs) != "ACK")
        return false;
    // Taken: the running editor has the request even when it is slow to finish it.
    ReadLine(socket, handledTimeoutMs);
    socket.disconnectFromServer();
    return true;
}

bool InstanceChannel::Exists(const QString &name) {
    QLocalSocket socket;
    socket.connectToServer(name);
    bool connected = socket.waitForConnected(kConnectTimeoutMs);
    socket.abort();
    return connected;
}

} // namespace vantor
