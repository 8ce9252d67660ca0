#pragma once
// The data service over TCP: one DataSession per connection, draw pushes to
// every logged-in connection, and the bounds a hostile peer meets (see
// DataConfig): a cap on connections in all and per address, a deadline for
// the login, for each frame and for silence, and a cap on the bytes of
// incomplete frames held for all connections together.
//
// The server works in the thread it lives in; the program gives it one of
// its own, so that long history replies never hold up the web API.

#include "service/DataSession.h"
#include "service/RateLimit.h"

#include <QElapsedTimer>
#include <QHash>
#include <QHostAddress>
#include <QObject>
#include <QTimer>

#include <memory>
#include <unordered_map>

class QSocketNotifier;
class QTcpSocket;

namespace cf::service {

class DataServer : public QObject {
    Q_OBJECT
public:
    DataServer(Store& store, DataConfig config, QObject* parent = nullptr);
    ~DataServer() override;

    // Call in the thread the server lives in.
    bool listen(const QHostAddress& address, quint16 port);
    quint16 port() const { return port_; }
    QString errorString() const { return error_; }

public slots:
    void pushDraw(const QString& issue, const QString& number);

private:
    struct Conn {
        std::unique_ptr<DataSession> session;
        QString address;
        qint64 lastRead = 0;       // ms of the server clock
        qint64 loginBy = 0;        // deadline of the first login; -1 once one was answered
        qint64 partialSince = -1;  // when the incomplete frame held began; -1: none
        std::size_t held = 0;      // bytes of that frame held
    };
    void onAcceptable();
    void take(QTcpSocket* socket);
    void onReadyRead(QTcpSocket* socket);
    void send(QTcpSocket* socket, const std::string& bytes);
    void drop(QTcpSocket* socket);
    void sweep();
    void note(const char* what);

    Store& store_;
    DataConfig config_;
    // The listening socket is the server's own (not a QTcpServer's), so that
    // accept can pause when it fails for lack of descriptors.
    int listenFd_ = -1;
    QSocketNotifier* acceptable_ = nullptr;
    QTimer acceptPause_;
    quint16 port_ = 0;
    QString error_;
    QTimer sweep_;
    QElapsedTimer clock_;
    qint64 lastNote_ = -1;
    std::unordered_map<QTcpSocket*, Conn> conns_;
    QHash<QString, std::size_t> perAddress_;
    TokenBuckets logins_;
    std::size_t held_ = 0;  // sum of Conn::held
};

}  // namespace cf::service
