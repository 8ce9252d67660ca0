#include "net/ui/DrawFeedController.h"

#include "history/DrawRecord.h"
#include "history/HisManager.h"
#include "history/Timetable.h"
#include "net/MsgCodec.h"
#include "net/ui/NetThread.h"
#include "platform/ui/MessageDispatch.h"
#include "shell/settings/SettingKeys.h"
#include "shell/settings/ui/SettingsStore.h"
#include "shell/dialogs/ui/MsgBox.h"
#include "shell/ui/ClientContext.h"

#include <QTimer>

namespace cf {

namespace keys = settings::keys;

TDrawFeedController::TDrawFeedController(IClientContext& ctx, QObject* parent)
    : QObject(parent), m_ctx(ctx), m_localNow(localNowSeconds) {
    setObjectName(QStringLiteral("drawfeed"));
    makeWorker();
    ctx.messages().own(WM_NETDATA, this, [this](TMsgEvent& e) { handleNetData(e); });
}

TDrawFeedController::~TDrawFeedController() {
    // Workers still ending are children and go with this object; each waits
    // for its thread.
    delete objNet;
    objNet = nullptr;
}

void TDrawFeedController::makeWorker() {
    objNet = new TNetThread(&m_ctx.messages(), this);
    objNet->setObjectName(QStringLiteral("objNet"));
}

void TDrawFeedController::post() {
    objNet->postCommand(objpara);
}

void TDrawFeedController::setServiceState(bool connected) {
    emit serviceStateChanged(connected);
}

// --- Requests ----------------------------------------------------------------

void TDrawFeedController::connectService(const QString& host, const QString& userName, qint32 userId) {
    const int port = m_ctx.settings().get(keys::dataport);
    objNet->setHostPort(host, static_cast<quint16>(port > 0 && port <= 65535 ? port : keys::dataport.def));
    objpara.cmd = net::kNetCmdLogin;
    objpara.para = net::loginParas(userName.toStdString(), std::to_string(userId),
                                   m_ctx.settings().get(keys::accessword));
    post();
}

void TDrawFeedController::closeService() {
    // The old worker closes its connection on its way out and goes once it
    // has ended; the new one starts without login parameters.
    TNetThread* old = objNet;
    old->Terminate();
    connect(old, &QThread::finished, old, &QObject::deleteLater);
    makeWorker();
    m_refusalShown.reset();
    m_order.reset();
    setServiceState(false);
}

QString TDrawFeedController::peerName() const {
    return QStringLiteral("%1:%2").arg(objNet->host()).arg(objNet->port());
}

bool TDrawFeedController::acceptDraw(const std::string& issue, const std::string& number) {
    const std::string why = peerDrawRefusal(issue, number, m_localNow());
    if (why.empty()) return true;
    qCWarning(lcNet).noquote() << "draw from" << peerName() << "refused:" << QString::fromStdString(why);
    return false;
}

void TDrawFeedController::RequestHistory(qint32 issueKey) {
    objpara.Clear();
    objpara.cmd = net::kNetCmdHistory;
    objpara.userid = m_historyRequestId.toStdString();
    objpara.para = net::historyParas(issueKey);
    post();
    m_order.historyRequested();
}

// --- Messages ------------------------------------------------------------------

void TDrawFeedController::handleNetData(TMsgEvent& e) {
    const QByteArray payload = e.lParam().toByteArray();
    const auto m = net::MsgReader::parse(std::string_view(payload.constData(), static_cast<std::size_t>(payload.size())));
    if (!m) return;
    const std::int64_t cmd = m->cmdIndex();
    if ((cmd == net::kCmdHistory || cmd == net::kCmdDrawPush) && !m_order.loginAccepted()) {
        qCWarning(lcNet).noquote() << "draws from" << peerName() << "before an accepted login dropped";
        return;
    }
    switch (cmd) {
        case net::kCmdLogin:
            loginReply(*m);
            break;
        case net::kCmdHistory:
            setServiceState(true);
            historyReply(*m);
            break;
        case net::kCmdDrawPush:
            drawPush(*m);
            break;
        default:
            break;
    }
}

void TDrawFeedController::loginReply(const net::MsgReader& m) {
    const net::LoginReply r = net::readLoginReply(m);
    // A login comes first on every connection: requests sent before it went
    // with an earlier one, or came before the login and were not taken.
    m_order.loginReplied();
    if (r.code == -1) {
        m_order.setLoginAccepted(false);
        // The service's text is shown cut to a few lines (a peer may send
        // megabytes of it).
        const QString text = elideMessageText(QString::fromStdString(r.msg));
        qCInfo(lcNet).noquote() << "data service login refused:" << text;
        // No attempts of the link's own until the next web login.
        objpara.Clear();
        objpara.cmd = net::kNetCmdForgetLogin;
        post();
        if (!m_refusalShown || *m_refusalShown != text) {
            m_refusalShown = text;
            // After this message is handled: the worker waits for that, not
            // for the user.
            QTimer::singleShot(0, this, [this, text] { m_ctx.showMessage(text, QStringLiteral("提示"), 1); });
        }
        emit loginRefused(text);
        return;
    }
    if (r.requestId != net::kLoginRequestId || r.code != 0) return;
    qCInfo(lcNet) << "data service login accepted";
    m_order.setLoginAccepted(true);
    m_refusalShown.reset();
    m_historyRequestId = QStringLiteral("1");
    if (m_ctx.settings().get(keys::closeupdate)) {
        emit showLatestRequested();
        objpara.Clear();
        objpara.cmd = net::kNetCmdMarkLogined;
        setServiceState(true);
        post();
    } else {
        RequestHistory(m_ctx.history().LastData);
    }
}

void TDrawFeedController::historyReply(const net::MsgReader& m) {
    m_order.historyAnswered();
    THisManager& his = m_ctx.history();
    const int before = his.getCount();
    // Whatever happens below, the batch counts as processed and the newest
    // draw is shown; an error then goes on to the general handler.
    const auto finish = [&] {
        if (!his.bGetHis) his.RefHis();
        const int added = his.getCount() - before;
        qCInfo(lcNet) << "history batch:" << added << "draws appended";
        if (added > 0) emit historyAppended(added);
        emit showLatestRequested();
    };
    try {
        const std::vector<std::string> list = net::readHistoryReply(m);
        if (!list.empty()) {
            his.MoveLast();
            for (const std::string& text : list) {
                const net::DrawText d = net::splitDrawText(text);
                if (acceptDraw(d.issue, d.number)) his.addHis(d.issue, d.number);
            }
        }
        // A draw pushed while the batch was on its way follows the
        // downloaded ones.
        his.RefHis();
        if (his.getCount() != before) his.Save();
    } catch (...) {
        finish();
        releaseHeldPushes();
        throw;
    }
    finish();
    releaseHeldPushes();
}

void TDrawFeedController::releaseHeldPushes() {
    const std::vector<net::DrawText> held = m_order.release();
    if (held.empty() || m_ctx.settings().get(keys::closeupdate)) return;
    for (const net::DrawText& d : held) {
        // A draw the reply brought is held already.
        if (issueKey(d.issue) <= m_ctx.history().LastData) continue;
        qCInfo(lcNet).noquote() << "held draw after the history reply:" << QString::fromStdString(d.issue);
        emit drawArrived(QString::fromStdString(d.issue), QString::fromStdString(d.number));
    }
}

void TDrawFeedController::drawPush(const net::MsgReader& m) {
    const net::DrawText d = net::splitDrawText(net::readDrawPush(m));
    if (!acceptDraw(d.issue, d.number)) return;
    emit countdownRestartRequested();
    THisManager& his = m_ctx.history();
    if (!his.bGetHis) {
        his.objMem.qs = d.issue;
        his.objMem.hm = d.number;
        qCInfo(lcNet).noquote() << "draw pushed before the first batch, held:" << QString::fromStdString(d.issue);
        return;
    }
    if (m_ctx.settings().get(keys::closeupdate)) {
        qCInfo(lcNet).noquote() << "draw pushed, updates off:" << QString::fromStdString(d.issue);
        return;
    }
    if (m_order.holdPush(d)) {
        // Appended now, it would stop the older draws of the reply to come.
        qCInfo(lcNet).noquote() << "draw pushed while history is on its way, held:" << QString::fromStdString(d.issue);
        return;
    }
    qCInfo(lcNet).noquote() << "draw pushed:" << QString::fromStdString(d.issue);
    emit drawArrived(QString::fromStdString(d.issue), QString::fromStdString(d.number));
}

}  // namespace cf
