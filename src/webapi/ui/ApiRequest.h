#pragma once
// One GET of the web API over QNetworkAccessManager: redirects followed, no
// header of our own, and a time-out, so a host that accepts the connection
// and then says nothing ends the request instead of holding it for ever.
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

// Runs done(ok, body) once when the GET ends, on the thread of `context`:
// ok is false for a network error, a refused request (an HTTP status of 400
// or more), a time-out or a URL that cannot be fetched (an empty base URL).
// The request goes when context goes; cancelApiGet ends it without calling
// done.
QPointer<QNetworkReply> apiGet(QNetworkAccessManager& nam, const QString& url, QObject* context,
                               std::function<void(bool ok, const QByteArray& body)> done,
                               int timeoutMs = kApiTimeoutMs);
void cancelApiGet(QPointer<QNetworkReply>& reply);

// The base URL followed by the endpoint path and, for the endpoints that take
// one, the encrypted parameter string. Throws webapi::CipherError for a
// parameter string ending in a NUL character.
QString apiUrl(const QString& baseUrl, std::string_view endpoint);
QString apiUrl(const QString& baseUrl, std::string_view endpoint, std::string_view params, std::string_view key);

}  // namespace cf
