#pragma once
// The data service over TCP: one DataSession per connection, a 30-second
// silence limit, draw pushes to every logged-in connection.

#include "service/DataSession.h"

#include <QObject>
#include <QTcpServer>

#include <memory>
#include <unordered_map>

class QTcpSocket;
class QTimer;

namespace cf::service {

class DataServer : public QObject {
    Q_OBJECT
public:
    DataServer(Store& store, DataConfig config, QObject* parent = nullptr);
    ~DataServer() override;

    bool listen(const QHostAddress& address, quint16 port);
    quint16 port() const { return server_.serverPort(); }
    QString errorString() const { return server_.errorString(); }

public slots:
    void pushDraw(const QString& issue, const QString& number);

private:
    struct Conn {
        std::unique_ptr<DataSession> session;
        QTimer* idle = nullptr;
    };
    void onNewConnection();
    void onReadyRead(QTcpSocket* socket);
    void send(QTcpSocket* socket, const std::string& bytes);
    void drop(QTcpSocket* socket);

    Store& store_;
    DataConfig config_;
    QTcpServer server_;
    std::unordered_map<QTcpSocket*, Conn> conns_;
};

}  // namespace cf::service
