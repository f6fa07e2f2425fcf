#pragma once

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QSslCertificate>
#include <QSslKey>
#include <QSslServer>
#include <QString>

#include <chrono>
#include <optional>

class QSslSocket;

namespace corvale::test {

// An HTTPS server on 127.0.0.1 for the update gate's tests. Its certificate is made for the
// test run by the openssl tool and added to the process's trusted certificates, so clients
// connect with full verification, as they would to the real server.
class LocalHttpsServer : public QObject {
    Q_OBJECT
public:
    struct Answer {
        int status = 200;
        QByteArray body;
        QByteArray extraHeaders;  // whole lines, each ending in "\r\n"
    };

    LocalHttpsServer();
    ~LocalHttpsServer() override;

    quint16 port() const { return server_.serverPort(); }
    // A feed address on this server ("https://127.0.0.1:PORT" + path).
    QString feed(const QString& path = QStringLiteral("/app/feed.xml"), const QString& scheme = QStringLiteral("https")) const;

    // The answer to every request from now on; none: requests are held open, unanswered.
    void setAnswer(std::optional<Answer> answer) { answer_ = std::move(answer); }
    // From now on answers are sent a byte at a time, one per `interval` (zero: at once), as
    // a server does that keeps a connection alive without ever finishing.
    void setTrickle(std::chrono::milliseconds interval) { trickle_ = interval; }
    // Answers the requests held open so far.
    void answerHeld(const Answer& answer);

    // The head of every request received (request line and headers), in order.
    const QList<QByteArray>& requests() const { return requests_; }
    // Connections that reached the server at all, whether or not they became requests.
    int connections() const { return connections_; }

private:
    void accept();
    void readRequest(QSslSocket* socket);
    void send(QSslSocket* socket, const Answer& answer);

    QSslServer server_;
    std::optional<Answer> answer_;
    QList<QByteArray> requests_;
    QList<QPointer<QSslSocket>> held_;
    int connections_ = 0;
    std::chrono::milliseconds trickle_{0};
};

}  // namespace corvale::test
