#pragma once
// What a test needs of a running service as a client sees it: web
// registration and login over HTTP, a data-service login, pushed draws.

#include "DataLink.h"
#include "net/MsgCodec.h"
#include "webapi/ParamCipher.h"
#include "webapi/Secrets.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTimer>

#include <optional>
#include <string>
#include <vector>

namespace cf::test {

inline QByteArray httpGet(const QString& url) {
    static QNetworkAccessManager* nam = new QNetworkAccessManager;
    QNetworkReply* reply = nam->get(QNetworkRequest(QUrl(url)));
    QEventLoop loop;
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    QTimer::singleShot(10000, &loop, &QEventLoop::quit);
    loop.exec();
    const QByteArray body = reply->readAll();
    reply->deleteLater();
    return body;
}

// An endpoint's reply object, the parameters encrypted as the client does.
inline cf::webapi::ApiReply apiCall(const QString& base, const QString& endpoint, const std::string& params) {
    const std::string key(cf::secrets::kDefaultWebApiKey);
    const QByteArray body = httpGet(base + endpoint + QString::fromStdString(cf::webapi::encryptParam(params, key)));
    return cf::webapi::decodeReply(body.toStdString(), key);
}

inline int registerAccount(const QString& base, const std::string& name, const std::string& password) {
    return static_cast<int>(
        apiCall(base, "api/SoftApi/UserLogin?Rp=", name + "|" + password + "|123456|123456789|t@ex.com|5").code);
}

// A first web login; the account's numeric id, or nothing when refused.
inline std::optional<std::string> webLogin(const QString& base, const std::string& name, const std::string& password) {
    const std::string key(cf::secrets::kDefaultWebApiKey);
    const std::string stamp = cf::webapi::decodeReply(httpGet(base + "api/SoftApi/GetServer").toStdString(), key).data;
    const auto r = apiCall(base, "api/SoftApi/ServerData?Rp=",
                           cf::webapi::serverDataParams(name, password, stamp, stamp, 1));
    const auto res = cf::webapi::readServerData(r, name);
    if (res.info.Msg != 1) return std::nullopt;
    return std::to_string(res.info.UserID);
}

// Connects and logs in to the data service; true when accepted.
inline bool dataLogin(DataLink& link, quint16 port, const std::string& name, const std::string& id) {
    if (!link.open(port)) return false;
    link.send(cf::net::buildLogin(name, id, std::string(cf::secrets::kDefaultAccessWord)));
    const auto reply = link.next(cf::net::kCmdLogin);
    return reply && cf::net::readLoginReply(*reply).code == 0;
}

// The draw texts pushed within ms ("issue,number"), in arrival order, until
// `count` came or the time is over.
inline std::vector<std::string> pushes(DataLink& link, std::size_t count, int ms) {
    std::vector<std::string> got;
    QElapsedTimer t;
    t.start();
    while (got.size() < count && t.elapsed() < ms) {
        const auto m = link.next(cf::net::kCmdDrawPush, static_cast<int>(std::max<qint64>(1, ms - t.elapsed())));
        if (!m) break;
        got.push_back(cf::net::readDrawPush(*m));
    }
    return got;
}

}  // namespace cf::test
