#pragma once
// One GET of the web API over QNetworkAccessManager, no header of our own.
// The web API is a peer like any other, so every request is bounded:
//  - no redirect is followed (the API never needs one): a 3xx answer fails;
//  - the body is read as it arrives and the request aborted as soon as it
//    would pass kMaxApiReplyBytes (a declared length above it fails at once);
//  - a time-out without any byte moving, and a total deadline, so neither a
//    silent host nor one sending a byte now and then holds a request.
// http and https base URLs work alike.

#include "webapi/ParamCipher.h"

#include <QByteArray>
#include <QLoggingCategory>
#include <QMetaType>
#include <QNetworkReply>
#include <QPointer>
#include <QString>

#include <functional>

class QNetworkAccessManager;
class QObject;

Q_DECLARE_LOGGING_CATEGORY(lcWeb)

Q_DECLARE_METATYPE(cf::webapi::TGetInfo)

namespace cf {

// How long a request may go without any byte moving.
inline constexpr int kApiTimeoutMs = 10000;
// How long a request may take in all.
inline constexpr int kApiDeadlineMs = 30000;
// The largest reply body taken from the web API.
inline constexpr qint64 kMaxApiReplyBytes = 1024 * 1024;

struct ApiLimits {
    int idleMs = kApiTimeoutMs;
    int deadlineMs = kApiDeadlineMs;
    qint64 maxBytes = kMaxApiReplyBytes;
};

// How a GET ended.
struct ApiResult {
    bool ok = false;     // as for apiGet below
    int httpStatus = 0;  // the status of the HTTP answer; 0 when none came (no connection, a time-out)
    QByteArray body;     // only when ok
};

// Runs done(ok, body) once when the GET ends, on the thread of `context`:
// ok is false for a network error, an answer that is not a success (an HTTP
// status outside 200-299, redirects included), a reply over the size bound,
// a time-out or the deadline, or a URL that cannot be fetched (an empty base
// URL). The request goes when context goes; cancelApiGet ends it without
// calling done.
QPointer<QNetworkReply> apiGet(QNetworkAccessManager& nam, const QString& url, QObject* context,
                               std::function<void(bool ok, const QByteArray& body)> done,
                               ApiLimits limits = {});
QPointer<QNetworkReply> apiGet(QNetworkAccessManager& nam, const QString& url, QObject* context,
                               std::function<void(bool ok, const QByteArray& body)> done, int timeoutMs);
// The same, telling the HTTP status too (an answer of 429 or 503 is one the
// user may be told about; a lost connection is not).
QPointer<QNetworkReply> apiGetResult(QNetworkAccessManager& nam, const QString& url, QObject* context,
                                     std::function<void(const ApiResult&)> done, ApiLimits limits = {});
void cancelApiGet(QPointer<QNetworkReply>& reply);

// The base URL followed by the endpoint path and, for the endpoints that take
// one, the encrypted parameter string. Throws webapi::CipherError for a
// parameter string ending in a NUL character.
QString apiUrl(const QString& baseUrl, std::string_view endpoint);
QString apiUrl(const QString& baseUrl, std::string_view endpoint, std::string_view params, std::string_view key);

}  // namespace cf
