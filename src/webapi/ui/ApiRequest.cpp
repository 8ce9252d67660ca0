/*
 * Runs bounded GET requests of the web API. apiGetResult builds the request and ties a set of
 * lambdas to the reply; they share the body buffer and a first-failure text through shared
 * pointers. The declared-length check, the per-read check and the deadline timer all go through
 * one fail step, which records the reason once and aborts. The abort leads to finished, which
 * turns the recorded failure into ok false and calls done once. apiGet and cancelApiGet wrap this,
 * and apiUrl builds the URLs that are fetched.
 */
#include "webapi/ui/ApiRequest.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>
#include <QUrl>

#include <memory>

// The default threshold is warning, so the qCInfo messages here appear only when the category is
// enabled.
Q_LOGGING_CATEGORY(lcWeb, "cf.webapi", QtWarningMsg)

namespace cf {

QPointer<QNetworkReply> apiGet(QNetworkAccessManager& nam, const QString& url, QObject* context,
                               std::function<void(bool ok, const QByteArray& body)> done, ApiLimits limits) {
    return apiGetResult(
        nam, url, context, [done = std::move(done)](const ApiResult& r) { done(r.ok, r.body); }, limits);
}

QPointer<QNetworkReply> apiGetResult(QNetworkAccessManager& nam, const QString& url, QObject* context,
                                     std::function<void(const ApiResult&)> done, ApiLimits limits) {
    QNetworkRequest request{QUrl(url)};
    // A 3xx answer is not followed; it reaches finished with a status outside 200-299 and counts
    // as a failure.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    request.setTransferTimeout(limits.idleMs);
    QNetworkReply* reply = nam.get(request);
    // Qt's network thread reads ahead only so far: a peer streaming at
    // loopback speed must not fill memory before the checks below run.
    reply->setReadBufferSize(64 * 1024);
    // The body as it arrives, so Qt's own buffer never holds more than a read.
    auto body = std::make_shared<QByteArray>();
    auto failed = std::make_shared<QString>();
    // Only the first reason is kept; later calls return without aborting again.
    const auto fail = [reply, failed](const QString& why) {
        if (!failed->isEmpty()) return;
        *failed = why;
        qCInfo(lcWeb).noquote() << "web API request aborted:" << reply->url().host() << why;
        reply->abort();
    };
    QObject::connect(reply, &QNetworkReply::metaDataChanged, context, [reply, limits, fail] {
        const QVariant length = reply->header(QNetworkRequest::ContentLengthHeader);
        // A declared length over the bound fails before any body is read.
        if (length.isValid() && length.toLongLong() > limits.maxBytes) fail(QStringLiteral("reply too large"));
    });
    QObject::connect(reply, &QNetworkReply::readyRead, context, [reply, body, limits, fail] {
        // Written as a subtraction so the sum cannot overflow: with a 1 MiB bound, a body of
        // 1,000,000 bytes and 50,000 more available, only 48,576 are allowed, so the request
        // fails.
        if (reply->bytesAvailable() > limits.maxBytes - body->size()) {
            fail(QStringLiteral("reply too large"));
            return;
        }
        body->append(reply->readAll());
    });
    // The timer is a child of the reply, so it goes when the reply is deleted.
    auto* deadline = new QTimer(reply);
    deadline->setSingleShot(true);
    QObject::connect(deadline, &QTimer::timeout, reply, [fail] { fail(QStringLiteral("deadline passed")); });
    deadline->start(limits.deadlineMs);
    QObject::connect(reply, &QNetworkReply::finished, context, [reply, body, failed, limits, done = std::move(done)] {
        // deleteLater only takes effect after this handler returns, so the reply stays usable
        // below.
        reply->deleteLater();
        const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        // Aborted, errored and non-2xx replies all fail; the status is 0 when no HTTP answer came.
        bool ok = failed->isEmpty() && reply->error() == QNetworkReply::NoError && status >= 200 && status < 300;
        // Bytes still unread at the end are held to the same bound.
        if (ok && reply->bytesAvailable() > limits.maxBytes - body->size()) ok = false;
        if (ok) body->append(reply->readAll());
        ApiResult result;
        result.ok = ok;
        result.httpStatus = status;
        if (ok) result.body = *body;
        done(result);
    });
    // Disconnecting first removes the finished handler, so done is never called for a context that
    // is gone.
    QObject::connect(context, &QObject::destroyed, reply, [reply] {
        reply->disconnect();
        reply->abort();
        reply->deleteLater();
    });
    return reply;
}

QPointer<QNetworkReply> apiGet(QNetworkAccessManager& nam, const QString& url, QObject* context,
                               std::function<void(bool ok, const QByteArray& body)> done, int timeoutMs) {
    ApiLimits limits;
    limits.idleMs = timeoutMs;
    return apiGet(nam, url, context, std::move(done), limits);
}

// The caller's pointer is cleared first; disconnecting means done is never called.
void cancelApiGet(QPointer<QNetworkReply>& reply) {
    if (!reply) return;
    QNetworkReply* r = reply;
    reply.clear();
    r->disconnect();
    r->abort();
    r->deleteLater();
}

QString apiUrl(const QString& baseUrl, std::string_view endpoint) {
    // Endpoint paths are read as Latin-1.
    return baseUrl + QString::fromLatin1(endpoint.data(), static_cast<qsizetype>(endpoint.size()));
}

QString apiUrl(const QString& baseUrl, std::string_view endpoint, std::string_view params, std::string_view key) {
    // The cipher output is ASCII hex, so it needs no URL escaping; it throws CipherError for a
    // parameter string ending in NUL.
    return apiUrl(baseUrl, endpoint) + QString::fromStdString(webapi::encryptParam(params, key));
}

}  // namespace cf
