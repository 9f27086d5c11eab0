// The channel between editors of one user: a local socket in a directory only the user can
// open, that the running editor listens on. A later editor sends one request line and waits
// for the answer. Both ends check that the other is a process of the same user.
#include "platform/qt/qt_dialogs.h"

#include <QElapsedTimer>
#include <QLocalServer>
#include <QLocalSocket>
#include <QPointer>
#include <QTimer>

#include <sys/socket.h>
#include <unistd.h>

namespace vantor {

namespace {

constexpr int kConnectTimeoutMs = 2000;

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

// Whether the process at the other end of the connection runs as this user.
bool PeerIsThisUser(const QLocalSocket &socket) {
    ucred peer{};
    socklen_t size = sizeof peer;
    const int fd = static_cast<int>(socket.socketDescriptor());
    return fd >= 0 && ::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &peer, &size) == 0 &&
           peer.uid == ::geteuid();
}

// Connects to the editor listening on name; false when none does or it is not ours.
bool ConnectToEditor(QLocalSocket &socket, const QString &name) {
    socket.connectToServer(name);
    if (!socket.waitForConnected(kConnectTimeoutMs))
        return false;
    if (PeerIsThisUser(socket))
        return true;
    socket.abort();
    return false;
}

} // namespace

InstanceChannel::InstanceChannel(std::function<void()> handoff, std::function<void()> activate)
    : handoff_(std::move(handoff)), activate_(std::move(activate)) {}

InstanceChannel::~InstanceChannel() {
    if (server_)
        server_->close();
}

void InstanceChannel::Answer(QLocalSocket *client, bool taken) {
    if (!client || client->state() != QLocalSocket::ConnectedState)
        return;
    client->write(taken ? "ACK\n" : "NAK\n");
    client->flush();
}

void InstanceChannel::Acknowledge(bool taken) {
    Answer(answering_, taken);
    answering_ = nullptr;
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
            if (!PeerIsThisUser(*socket)) {
                socket->abort();
                continue;
            }
            QObject::connect(socket, &QLocalSocket::readyRead, socket, [this, socket] {
                while (socket->canReadLine()) {
                    const QByteArray request = socket->readLine().trimmed();
                    QPointer<QLocalSocket> client = socket;
                    // Handled from the event loop, not inside the socket's signal.
                    if (request == kHandoffRequest) {
                        QTimer::singleShot(0, server_.get(), [this, client] {
                            answering_ = client;
                            handoff_();
                            if (answering_ == client && client)
                                Acknowledge(false); // never read: the file was not taken
                        });
                    } else if (request == kActivateRequest) {
                        Answer(socket, true);
                        QTimer::singleShot(0, server_.get(), activate_);
                    }
                }
            });
        }
    });
    return true;
}

bool InstanceChannel::Request(const QString &name, const char *request, int answerTimeoutMs) {
    QLocalSocket socket;
    if (!ConnectToEditor(socket, name))
        return false;
    socket.write(QByteArray(request) + '\n');
    if (!socket.waitForBytesWritten(kConnectTimeoutMs))
        return false;
    const bool taken = ReadLine(socket, answerTimeoutMs) == "ACK";
    socket.disconnectFromServer();
    return taken;
}

bool InstanceChannel::Exists(const QString &name) {
    QLocalSocket socket;
    bool connected = ConnectToEditor(socket, name);
    socket.abort();
    return connected;
}

} // namespace vantor
