/*
 * Runs the repeating web login. A timer calls pass every kPassMs, and every kPassesPerLogin passes
 * loginRequest fetches the server stamp when none is held and then sends the ServerData request.
 * m_busy keeps passes from starting a request while one is outstanding. Each answer is posted to
 * the target as a WM_USERINFO event carrying the TGetInfo record. A request that leaves
 * ObjInfo.Msg at 0 queues another pass, which ends the worker unless a login is due; end emits
 * finished once and deletes the worker later.
 */
#include "webapi/ui/NetWork.h"

#include "platform/ui/Messages.h"
#include "webapi/ui/ApiRequest.h"

#include <QCoreApplication>
#include <QNetworkAccessManager>
#include <QTimer>

namespace cf {

TNetWork::TNetWork(QObject* target, const QString& baseUrl, const QString& userName, const QString& password,
                   std::string webKey, QObject* parent)
    : QObject(parent),
      _PHandle(target),
      m_baseUrl(baseUrl),
      m_key(std::move(webKey)),
      _UserName(userName),
      _password(password),
      m_timeoutMs(kApiTimeoutMs) {
    // Registers the metatype that QVariant::fromValue needs for the TGetInfo carried in posted
    // events.
    qRegisterMetaType<webapi::TGetInfo>();
    objhttp = new QNetworkAccessManager(this);
    m_passes = new QTimer(this);
    m_passes->setInterval(kPassMs);
    connect(m_passes, &QTimer::timeout, this, &TNetWork::pass);
}

TNetWork::~TNetWork() {
    // Cancelling keeps a callback that captures this from running after deletion.
    cancelApiGet(m_reply);
}

void TNetWork::start() {
    m_passes->start();
}

void TNetWork::Terminate() {
    cancelApiGet(m_reply);
    m_busy = false;
    end();
}

bool TNetWork::event(QEvent* e) {
    if (e->type() == msgType(WM_USERINFO)) {
        // A refresh: the next pass makes a new request.
        if (auto* m = dynamic_cast<TMsgEvent*>(e); m && m->wParam() == 0) m_counter = kPassesPerLogin;
        return true;
    }
    return QObject::event(e);
}

void TNetWork::pass() {
    // No pass acts while a request is outstanding or after the worker has ended.
    if (m_ended || m_busy) return;
    if (++m_counter >= kPassesPerLogin) {
        m_counter = 0;
        loginRequest();
        return;
    }
    // The last request did not succeed (or none has yet): the worker ends.
    if (ObjInfo.Msg == 0) end();
}

void TNetWork::loginRequest() {
    m_busy = true;
    if (!_LastTime.empty()) {
        serverData();
        return;
    }
    // The server stamp first; a failure leaves the body empty. An HTTP error
    // ends the login here: without a stamp it would only be refused as
    // malformed.
    request(apiUrl(m_baseUrl, webapi::kEpGetServer), [this](const ApiResult& result) {
        // A failed GetServer decodes as empty data, so the stamp stays empty; _LoginStat keeps the
        // first stamp ever received.
        const webapi::ApiReply r = webapi::decodeReply(result.ok ? result.body.toStdString() : std::string(), m_key);
        if (!r.data.empty()) {
            _LastTime = r.data;
            if (_LoginStat.empty()) _LoginStat = _LastTime;
        }
        serverData();
    });
}

void TNetWork::request(const QString& url, std::function<void(const ApiResult&)> answered) {
    ApiLimits limits;
    limits.idleMs = m_timeoutMs;
    m_reply = apiGetResult(
        *objhttp, url, this,
        [this, answered = std::move(answered)](const ApiResult& result) {
            m_reply.clear();
            // An HTTP error that httpFailure reports never reaches the caller's handler.
            if (!httpFailure(result)) answered(result);
        },
        limits);
}

void TNetWork::serverData() {
    QString url;
    try {
        url = apiUrl(m_baseUrl, webapi::kEpServerData,
                     webapi::serverDataParams(_UserName.toStdString(), _password.toStdString(), _LoginStat, _LastTime,
                                              _LoginStatus),
                     m_key);
    } catch (const webapi::CipherError&) {
        // A parameter that cannot be encrypted is a request that failed.
        requestDone();
        return;
    }
    request(url, [this](const ApiResult& result) {
        if (!result.ok) {
            // No answer: the record keeps what it held.
            qCInfo(lcWeb) << "web login request failed" << result.httpStatus;
            requestDone();
            return;
        }
        const webapi::ApiReply reply = webapi::decodeReply(result.body.toStdString(), m_key);
        const webapi::ServerDataResult r = webapi::readServerData(reply, _UserName.toStdString());
        // The first accepted reply moves the status from 1 to 2; after that, httpFailure no longer
        // reports HTTP errors.
        if (r.accepted && _LoginStatus == 1) _LoginStatus = 2;
        if (r.info.Msg == 1) {
            _LastTime = r.latestStamp;
            // SLData keeps every field of an accepted reply, not only those readServerData uses.
            SLData = webapi::splitReplyFields(reply.data);
        }
        ObjInfo = r.info;
        if (ObjInfo.Msg == 1)
            qCInfo(lcWeb).noquote() << "web login accepted:" << QString::fromStdString(ObjInfo.UserName);
        else
            qCInfo(lcWeb).noquote() << "web login refused:" << QString::fromStdString(ObjInfo.MsgInfo);
        // wParam carries Msg, so the receiver can tell success (1) from failure (0) without
        // reading the record.
        QCoreApplication::postEvent(_PHandle, new TMsgEvent(WM_USERINFO, ObjInfo.Msg, QVariant::fromValue(ObjInfo)));
        requestDone();
    });
}

QString TNetWork::httpFailureText(int status) {
    return QStringLiteral("请求出差，请稍后再试！（HTTP %1）").arg(status);
}

bool TNetWork::httpFailure(const ApiResult& result) {
    // Status 0 means no HTTP answer came, so a lost connection is not reported; a 503 gives the
    // message with "HTTP 503".
    const bool answeredWithError =
        !result.ok && result.httpStatus != 0 && (result.httpStatus < 200 || result.httpStatus >= 300);
    // Reported only while _LoginStatus is 1; otherwise the failed result goes to the caller's
    // handler.
    if (!answeredWithError || _LoginStatus != 1) return false;
    ObjInfo.Clear();
    ObjInfo.UserName = _UserName.toStdString();
    ObjInfo.MsgInfo = httpFailureText(result.httpStatus).toStdString();
    qCInfo(lcWeb) << "web login answered with HTTP status" << result.httpStatus;
    QCoreApplication::postEvent(_PHandle, new TMsgEvent(WM_USERINFO, 0, QVariant::fromValue(ObjInfo)));
    requestDone();
    return true;
}

void TNetWork::requestDone() {
    m_busy = false;
    // Ends the worker when the request did not succeed; the answer posted
    // above is handled first.
    if (ObjInfo.Msg == 0) QMetaObject::invokeMethod(this, &TNetWork::pass, Qt::QueuedConnection);
}

void TNetWork::end() {
    // Repeated calls do nothing, so finished is emitted at most once.
    if (m_ended) return;
    m_ended = true;
    m_passes->stop();
    emit finished(this);
    deleteLater();
}

}  // namespace cf
