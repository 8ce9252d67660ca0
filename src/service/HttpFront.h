#pragma once
// The web API over HTTP GET, and the download of the offered archives.

#include "service/WebApi.h"

#include <QAbstractHttpServer>
#include <QByteArray>
#include <QHostAddress>

namespace cf::service {

struct Download {
    QByteArray path;  // "/download/update.zip"
    QByteArray bytes;
};

class HttpFront : public QAbstractHttpServer {
    Q_OBJECT
public:
    HttpFront(WebApi& api, std::string paramKey, QList<Download> downloads, QObject* parent = nullptr);
    // The address used in download links when a request names no usable host.
    void setFallbackHost(const QString& hostPort) { fallbackHost_ = hostPort; }

protected:
    bool handleRequest(const QHttpServerRequest& request, QTcpSocket* socket) override;
    void missingHandler(const QHttpServerRequest& request, QTcpSocket* socket) override;

private:
    QByteArray apiReply(const WebReply& reply) const;
    QString baseUrl(const QHttpServerRequest& request) const;

    WebApi& api_;
    std::string paramKey_;
    QList<Download> downloads_;
    QString fallbackHost_;
};

}  // namespace cf::service
