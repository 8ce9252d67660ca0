#include "webapi/ui/ApiRequest.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QUrl>

Q_LOGGING_CATEGORY(lcWeb, "cf.webapi", QtWarningMsg)

namespace cf {

QPointer<QNetworkReply> apiGet(QNetworkAccessManager& nam, const QString& url, QObject* context,
                               std::function<void(bool ok, const QByteArray& body)> done, int timeoutMs) {
    QNetworkRequest request{QUrl(url)};
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    request.setTransferTimeout(timeoutMs);
    QNetworkReply* reply = nam.get(request);
    QObject::connect(reply, &QNetworkReply::finished, context, [reply, done = std::move(done)] {
        reply->deleteLater();
        const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        const bool ok = reply->error() == QNetworkReply::NoError && status < 400;
        const QByteArray body = ok ? reply->readAll() : QByteArray();
        done(ok, body);
    });
    QObject::connect(context, &QObject::destroyed, reply, [reply] {
        reply->disconnect();
        reply->abort();
        reply->deleteLater();
    });
    return reply;
}

void cancelApiGet(QPointer<QNetworkReply>& reply) {
    if (!reply) return;
    QNetworkReply* r = reply;
    reply.clear();
    r->disconnect();
    r->abort();
    r->deleteLater();
}

QString apiUrl(const QString& baseUrl, std::string_view endpoint) {
    return baseUrl + QString::fromLatin1(endpoint.data(), static_cast<qsizetype>(endpoint.size()));
}

QString apiUrl(const QString& baseUrl, std::string_view endpoint, std::string_view params, std::string_view key) {
    return apiUrl(baseUrl, endpoint) + QString::fromStdString(webapi::encryptParam(params, key));
}

}  // namespace cf
