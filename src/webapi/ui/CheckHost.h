#pragma once
// A host check: after its delay, one GET of "api/SoftApi/Login" under a base
// URL candidate; the host passes when the body, trimmed, is the JSON string
// "OK". finished() is the completion (on the main thread); a check told to
// stop ends without it. Each check has its own HTTP client.

#include <QNetworkReply>
#include <QObject>
#include <QPointer>
#include <QString>

class QNetworkAccessManager;
class QTimer;

namespace cf {

class TCheckHost : public QObject {
    Q_OBJECT
public:
    TCheckHost(const QString& baseUrl, int waitMs, QObject* parent = nullptr);

    // Waits iwaitTime, then asks.
    void start();
    // Ends the check without its completion.
    void Terminate();
    bool terminated() const { return m_stopped; }
    // The answer has come (finished() was emitted or would have been).
    bool done() const { return m_done; }
    // How long the request may go without an answer (kApiTimeoutMs).
    void setRequestTimeout(int ms) { m_timeoutMs = ms; }

    QString strHost;      // the check URL
    QString GetMainHost;  // the base URL being checked
    bool Conned = false;  // the host answered correctly
    int iwaitTime = 0;    // milliseconds before the request

signals:
    void finished(cf::TCheckHost* check);

private:
    void ask();

    QNetworkAccessManager* idhttp;
    QTimer* m_wait;
    QPointer<QNetworkReply> m_reply;
    bool m_stopped = false;
    bool m_done = false;
    int m_timeoutMs;
};

}  // namespace cf
