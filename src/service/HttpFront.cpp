#include "service/HttpFront.h"

#include "webapi/ParamCipher.h"

#include <QHttpServerRequest>
#include <QHttpServerResponder>
#include <QRegularExpression>
#include <QUrlQuery>

namespace cf::service {
namespace {

const QByteArray kText = "text/plain; charset=utf-8";

}  // namespace

HttpFront::HttpFront(WebApi& api, std::string paramKey, QList<Download> downloads, QObject* parent)
    : QAbstractHttpServer(parent), api_(api), paramKey_(std::move(paramKey)), downloads_(std::move(downloads)) {}

QByteArray HttpFront::apiReply(const WebReply& reply) const {
    return QByteArray::fromStdString(webapi::encodeReply(reply.json(), paramKey_));
}

QString HttpFront::baseUrl(const QHttpServerRequest& request) const {
    // The client fetches the archive from the host it reached us by.
    static const QRegularExpression hostForm(
        QStringLiteral("^[A-Za-z0-9.-]+(:[0-9]{1,5})?$|^\\[[0-9A-Fa-f:.]+\\](:[0-9]{1,5})?$"));
    const QString host = QString::fromLatin1(request.value("Host")).trimmed();
    const QString use = hostForm.match(host).hasMatch() ? host : fallbackHost_;
    return QStringLiteral("http://") + use + QLatin1Char('/');
}

bool HttpFront::handleRequest(const QHttpServerRequest& request, QTcpSocket* socket) {
    QHttpServerResponder responder = makeResponder(request, socket);
    if (request.method() != QHttpServerRequest::Method::Get) {
        responder.write(QByteArray("GET only\n"), kText, QHttpServerResponder::StatusCode::MethodNotAllowed);
        return true;
    }
    const QString path = request.url().path();
    const QString lower = path.toLower();
    const std::string rp =
        QUrlQuery(request.url()).queryItemValue(QStringLiteral("Rp"), QUrl::FullyDecoded).toStdString();

    // Decrypts Rp; nothing when it is not the cipher's hexadecimal text.
    auto params = [&]() -> std::optional<std::string> {
        try {
            return webapi::decryptReply(rp, paramKey_);
        } catch (const webapi::CipherError&) {
            return std::nullopt;
        }
    };

    if (lower == QLatin1String("/api/softapi/login")) {
        responder.write(QByteArray("\"OK\""), QByteArray("application/json"));
    } else if (lower == QLatin1String("/api/softapi/getserver")) {
        responder.write(apiReply(api_.getServer()), kText);
    } else if (lower == QLatin1String("/api/softapi/serverdata")) {
        const auto p = params();
        responder.write(apiReply(p ? api_.serverData(*p) : WebApi::serverDataMalformed()), kText);
    } else if (lower == QLatin1String("/api/softapi/userlogin")) {
        const auto p = params();
        responder.write(apiReply(p ? api_.userLogin(*p) : WebApi::userLoginMalformed()), kText);
    } else if (lower == QLatin1String("/api/softapi/update")) {
        const auto p = params();
        responder.write(apiReply(p ? api_.update(*p, baseUrl(request).toStdString()) : WebApi::updateMalformed()),
                        kText);
    } else {
        for (const Download& d : downloads_) {
            if (path.toLatin1() == d.path) {
                responder.write(d.bytes, QByteArray("application/zip"));
                return true;
            }
        }
        responder.write(QByteArray("not found\n"), kText, QHttpServerResponder::StatusCode::NotFound);
    }
    return true;
}

void HttpFront::missingHandler(const QHttpServerRequest& request, QTcpSocket* socket) {
    makeResponder(request, socket).write(QHttpServerResponder::StatusCode::NotFound);
}

}  // namespace cf::service
