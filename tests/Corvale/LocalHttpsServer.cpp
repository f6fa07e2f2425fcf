/*
 * Answers HTTPS requests on the loopback address with canned replies. A connection goes from
 * accept() to readRequest(), which gathers bytes until the head is complete and records it. If an
 * answer is set at that moment, send() writes it; otherwise the socket is parked in held_ until
 * answerHeld(), and a later setAnswer() does not release it. send() writes the message whole or a
 * byte per timer tick, then closes the connection. All of this runs on the event loop, so a test
 * has to process events for requests to arrive.
 */
#include "tests/Corvale/LocalHttpsServer.h"

#include <QFile>
#include <QProcess>
#include <QSslConfiguration>
#include <QSslSocket>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

#include <utility>

namespace corvale::test {

namespace {

struct Identity {
    QSslCertificate certificate;
    QSslKey key;
};

QByteArray readAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A self-signed certificate for 127.0.0.1, made once per test program and trusted by it.
const Identity& identity()
{
    // The folder and its files vanish when the lambda returns, so certificate and key are read
    // into memory before that.
    static const Identity made = [] {
        Identity identity;
        QTemporaryDir folder;
        const QString key = folder.filePath(QStringLiteral("key.pem"));
        const QString certificate = folder.filePath(QStringLiteral("certificate.pem"));
        QProcess openssl;
        openssl.start(QStringLiteral("openssl"),
                      {QStringLiteral("req"), QStringLiteral("-x509"), QStringLiteral("-newkey"), QStringLiteral("ec"),
                       QStringLiteral("-pkeyopt"), QStringLiteral("ec_paramgen_curve:prime256v1"), QStringLiteral("-nodes"),
                       QStringLiteral("-days"), QStringLiteral("2"), QStringLiteral("-subj"), QStringLiteral("/CN=127.0.0.1"),
                       QStringLiteral("-addext"), QStringLiteral("subjectAltName=IP:127.0.0.1"),
                       QStringLiteral("-keyout"), key, QStringLiteral("-out"), certificate});
        openssl.waitForFinished(30000);
        EXPECT_EQ(openssl.exitCode(), 0) << openssl.readAllStandardError().toStdString();
        identity.certificate = QSslCertificate(readAll(certificate), QSsl::Pem);
        identity.key = QSslKey(readAll(key), QSsl::Ec, QSsl::Pem);
        // readAll() gives empty bytes for a file that cannot be opened, and those parse to a null
        // certificate or key, so a missing output shows up here.
        EXPECT_FALSE(identity.certificate.isNull());
        EXPECT_FALSE(identity.key.isNull());

        QSslConfiguration trusting = QSslConfiguration::defaultConfiguration();
        trusting.addCaCertificate(identity.certificate);
        QSslConfiguration::setDefaultConfiguration(trusting);
        return identity;
    }();
    return made;
}

QByteArray reason(int status)
{
    switch (status) {
    case 200: return "OK";
    case 304: return "Not Modified";
    case 404: return "Not Found";
    case 500: return "Internal Server Error";
    default: return "Status";
    }
}

}  // namespace

LocalHttpsServer::LocalHttpsServer()
{
    QSslConfiguration configuration = QSslConfiguration::defaultConfiguration();
    configuration.setLocalCertificate(identity().certificate);
    configuration.setPrivateKey(identity().key);
    configuration.setPeerVerifyMode(QSslSocket::VerifyNone);
    server_.setSslConfiguration(configuration);
    // Counted when the handshake starts, so a client that then rejects the certificate still
    // counts as a connection.
    connect(&server_, &QSslServer::startedEncryptionHandshake, this, [this] { ++connections_; });
    connect(&server_, &QSslServer::pendingConnectionAvailable, this, &LocalHttpsServer::accept);
    EXPECT_TRUE(server_.listen(QHostAddress::LocalHost)) << server_.errorString().toStdString();
}

LocalHttpsServer::~LocalHttpsServer() = default;

QString LocalHttpsServer::feed(const QString& path, const QString& scheme) const
{
    return QStringLiteral("%1://127.0.0.1:%2%3").arg(scheme).arg(port()).arg(path);
}

void LocalHttpsServer::accept()
{
    while (QTcpSocket* connection = server_.nextPendingConnection()) {
        auto* socket = static_cast<QSslSocket*>(connection);
        socket->setParent(this);
        connect(socket, &QSslSocket::readyRead, this, [this, socket] { readRequest(socket); });
        connect(socket, &QSslSocket::disconnected, socket, &QObject::deleteLater);
        // Bytes that came in before readyRead was connected raise no new signal, so they are read
        // here.
        readRequest(socket);
    }
}

void LocalHttpsServer::readRequest(QSslSocket* socket)
{
    // One request per connection: we answer "Connection: close".
    if (socket->property("seen").toBool())
        return;
    // A head may arrive in pieces: "GET /app" is kept in the socket's "head" property and joined
    // to the rest on the next call.
    QByteArray head = socket->property("head").toByteArray() + socket->readAll();
    const qsizetype end = head.indexOf("\r\n\r\n");
    if (end < 0) {
        socket->setProperty("head", head);
        return;
    }
    socket->setProperty("seen", true);
    // The first "\r\n" of the blank-line mark is kept, so the last header line ends in "\r\n" like
    // the others.
    requests_.append(head.left(end + 2));
    if (answer_)
        send(socket, *answer_);
    else
        held_.append(socket);
}

void LocalHttpsServer::send(QSslSocket* socket, const Answer& answer)
{
    QByteArray message = "HTTP/1.1 " + QByteArray::number(answer.status) + ' ' + reason(answer.status) + "\r\n";
    if (answer.status != 304) {
        message += "Content-Type: application/json\r\nContent-Length: " + QByteArray::number(answer.body.size()) + "\r\n";
    }
    message += answer.extraHeaders + "Connection: close\r\n\r\n";
    if (answer.status != 304)
        message += answer.body;
    if (trickle_.count() == 0) {
        socket->write(message);
        socket->disconnectFromHost();
        return;
    }
    // The timer is the socket's child and goes with it when the client hangs up. The lambda keeps
    // its own copy of the message and its position in it.
    auto* drip = new QTimer(socket);
    connect(drip, &QTimer::timeout, socket, [socket, drip, message, sent = qsizetype(0)]() mutable {
        socket->write(message.mid(sent++, 1));
        if (sent == message.size()) {
            drip->stop();
            socket->disconnectFromHost();
        }
    });
    drip->start(trickle_);
}

void LocalHttpsServer::answerHeld(const Answer& answer)
{
    // held_ is emptied before the first send, so no socket is answered twice. A pointer is null
    // where the client left and its socket was deleted.
    for (const QPointer<QSslSocket>& socket : std::exchange(held_, {})) {
        if (socket)
            send(socket, answer);
    }
}

}  // namespace corvale::test
