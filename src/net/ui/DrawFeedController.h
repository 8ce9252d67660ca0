#pragma once
// The draw feed: the main window's side of the data-service link. It owns
// the link's worker (TNetThread) and the request block, owns WM_NETDATA and
// turns each message into changes of the history and typed signals:
//
//  - login reply: refused (-1): the service's text in a message box, and the
//    link forgets the login until the next web login; accepted for "login":
//    the history request id becomes "1", then either the newest stored draw
//    is shown and the link marked logged in ("closeupdate" on) or the draws
//    after the newest held are asked for;
//  - history reply: the service counts as connected; the draws are appended
//    (MoveLast, addHis each, Save once), the pending pushed draw is added,
//    then the newest is shown;
//  - draw push: the countdown restarts; before the first batch the draw is
//    held as the pending one, after it (updates on) it takes the new-draw
//    path (drawArrived).
//
// Pushes that come while history is on its way are held and take the
// new-draw path once the last reply has been appended, those the reply
// brought already left out (net/DrawOrder.h says in which order and why).
//
// The service is a peer like any other: history replies and pushes that
// come before it accepted the login are dropped, and every draw it sends
// must be a valid draw whose date is at most a day ahead of the local date
// (peerDrawRefusal); a refused one is logged with the service's address and
// goes no further. The refusal box is shown after the message was handled,
// so the link's worker never waits for the user.

#include "net/DrawOrder.h"
#include "net/LinkLogic.h"
#include "net/MsgCodec.h"

#include <QObject>
#include <QPointer>
#include <QString>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace cf {

class IClientContext;
class TMsgEvent;
class TNetThread;

class TDrawFeedController : public QObject {
    Q_OBJECT
public:
    explicit TDrawFeedController(IClientContext& ctx, QObject* parent = nullptr);
    ~TDrawFeedController() override;

    // A successful web login (the first and every refresh): the link goes to
    // port "dataport" of host and logs in as the user; it connects only when
    // it is not connected.
    void connectService(const QString& host, const QString& userName, qint32 userId);
    // Logout: the worker ends and a fresh one without login parameters takes
    // its place; the connection is closed and the service shows as not
    // connected.
    void closeService();
    // Asks the data service for every draw after the issue key.
    void RequestHistory(qint32 issueKey);

    // The request id of history requests: "" until the first accepted login,
    // then "1" for the rest of the run.
    const QString& historyRequestId() const { return m_historyRequestId; }
    TNetThread* worker() const { return objNet; }
    // The local clock (local seconds) the draws' dates are checked against.
    void setLocalClock(std::function<std::int64_t()> now) { m_localNow = std::move(now); }

signals:
    void serviceStateChanged(bool connected);
    // A history batch appended draws (count > 0): the views reload.
    void historyAppended(int count);
    // Show the newest stored draw and restart the countdown.
    void showLatestRequested();
    // A pushed draw to be added (the new-draw path).
    void drawArrived(const QString& issue, const QString& number);
    // A pushed draw arrived: the countdown starts again.
    void countdownRestartRequested();
    // The service refused the login with this text (after it was shown).
    void loginRefused(const QString& text);

private:
    void handleNetData(TMsgEvent& e);
    void loginReply(const net::MsgReader& m);
    void historyReply(const net::MsgReader& m);
    void drawPush(const net::MsgReader& m);
    // The held pushes take the new-draw path, once no request is open.
    void releaseHeldPushes();
    void setServiceState(bool connected);
    // Whether a draw from the service may go on; a refusal is logged.
    bool acceptDraw(const std::string& issue, const std::string& number);
    QString peerName() const;
    void makeWorker();
    void post();

    IClientContext& m_ctx;
    TNetThread* objNet = nullptr;
    net::TParas objpara;
    QString m_historyRequestId;
    // The refusal text last shown: a refusal repeated after each web login
    // refresh is shown once, until a login is accepted or the user logs out.
    std::optional<QString> m_refusalShown;
    // The login, the history requests open and the pushes held meanwhile.
    net::TDrawOrder m_order;
    std::function<std::int64_t()> m_localNow;
};

}  // namespace cf
