#pragma once
// The login worker `TNetWork`: logs the user in to the web API and repeats
// the login every two minutes (1200 passes of 100 ms) while it lives. Each
// answered request goes to the main window as WM_USERINFO (wParam: the
// result, 1 success or 0 failure; lParam: the TGetInfo record). A request
// that gets no answer (no network, a refused request, a time-out) changes
// nothing. Neither does an answer with an HTTP error status once the worker
// has logged in (a refresh tries again later); before that, such an answer
// is a failed login whose message names the status (httpFailureText), so
// the user is not left without a word. The worker ends when the last
// answered request was not a success; finished() is its end, whatever the
// reason, and it then frees itself. WM_USERINFO with wParam 0 posted to the worker asks for a new
// request at the next pass.
//
// The stamps: the first comes from the server stamp request, the latest
// follows every successful login; the login status is 1 for the first login
// of the worker and 2 afterwards. A new worker starts again from empty
// stamps.

#include "webapi/ParamCipher.h"
#include "webapi/ui/ApiRequest.h"

#include <QNetworkReply>
#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>
#include <string>
#include <vector>

class QNetworkAccessManager;
class QTimer;

namespace cf {

class TNetWork : public QObject {
    Q_OBJECT
public:
    static constexpr int kPassMs = 100;
    static constexpr int kPassesPerLogin = 1200;

    // target: the receiver of WM_USERINFO (the message dispatch). baseUrl:
    // the chosen base URL ("" when none was chosen: every request fails).
    // webKey: the parameter cipher's key.
    TNetWork(QObject* target, const QString& baseUrl, const QString& userName, const QString& password,
             std::string webKey, QObject* parent = nullptr);
    ~TNetWork() override;

    // Starts the passes; the first pass logs in.
    void start();
    // Stops the worker: a request on its way is dropped and the worker ends.
    void Terminate();
    bool ended() const { return m_ended; }
    // How long a request may go without an answer (kApiTimeoutMs).
    void setRequestTimeout(int ms) { m_timeoutMs = ms; }

    const webapi::TGetInfo& info() const { return ObjInfo; }
    // The message of a login answered with HTTP status `status`.
    static QString httpFailureText(int status);
    const QString& userName() const { return _UserName; }
    int loginStatus() const { return _LoginStatus; }
    const std::string& firstStamp() const { return _LoginStat; }
    const std::string& latestStamp() const { return _LastTime; }

signals:
    // The worker ended; it is deleted afterwards.
    void finished(cf::TNetWork* worker);

protected:
    bool event(QEvent* e) override;

private:
    void pass();
    void loginRequest();
    void serverData();
    void requestDone();
    // Before the first login: an answer with an HTTP error status ends the
    // login with a message (true); otherwise nothing happens here (false).
    bool httpFailure(const ApiResult& result);
    // One GET of the worker with its time-out; `answered` runs unless the
    // answer was an HTTP error that ended the login (httpFailure).
    void request(const QString& url, std::function<void(const ApiResult&)> answered);
    void end();

    QObject* _PHandle;
    QNetworkAccessManager* objhttp;
    QTimer* m_passes;
    QString m_baseUrl;
    std::string m_key;
    QString _UserName;
    QString _password;
    std::string _LoginStat;  // first server stamp
    std::string _LastTime;   // latest server stamp
    int _LoginStatus = 1;
    std::vector<std::string> SLData;
    webapi::TGetInfo ObjInfo;
    int m_counter = kPassesPerLogin;
    bool m_busy = false;
    bool m_ended = false;
    int m_timeoutMs;
    QPointer<QNetworkReply> m_reply;
};

}  // namespace cf
