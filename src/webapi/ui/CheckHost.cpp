/*
 * Runs one delayed host check. The constructor builds the check URL and a single-shot timer, start
 * arms the timer, and ask sends the GET through apiGet; the callback records the outcome and emits
 * finished unless Terminate has set m_stopped.
 */
#include "webapi/ui/CheckHost.h"

#include "webapi/ParamCipher.h"
#include "webapi/ui/ApiRequest.h"

#include <QNetworkAccessManager>
#include <QTimer>

namespace cf {

TCheckHost::TCheckHost(const QString& baseUrl, int waitMs, QObject* parent)
    : QObject(parent), strHost(apiUrl(baseUrl, webapi::kEpLogin)), GetMainHost(baseUrl), iwaitTime(waitMs), m_timeoutMs(kApiTimeoutMs) {
    idhttp = new QNetworkAccessManager(this);
    m_wait = new QTimer(this);
    m_wait->setSingleShot(true);
    connect(m_wait, &QTimer::timeout, this, &TCheckHost::ask);
}

void TCheckHost::start() {
    // A negative delay is treated as 0.
    m_wait->start(iwaitTime > 0 ? iwaitTime : 0);
}

void TCheckHost::Terminate() {
    m_stopped = true;
    m_wait->stop();
    cancelApiGet(m_reply);
}

void TCheckHost::ask() {
    // A timeout already queued when Terminate ran still arrives here, so the flag is checked
    // again.
    if (m_stopped) return;
    m_reply = apiGet(*idhttp, strHost, this, [this](bool ok, const QByteArray& body) {
        m_reply.clear();
        m_done = true;
        Conned = ok && webapi::hostCheckPassed(std::string_view(body.constData(), static_cast<std::size_t>(body.size())));
        qCInfo(lcWeb).noquote() << "host check" << GetMainHost << (Conned ? "passed" : "failed");
        if (!m_stopped) emit finished(this);
    }, m_timeoutMs);
}

}  // namespace cf
