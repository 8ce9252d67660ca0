/*
 * Drives the update feature from the main thread. The constructor claims WM_UPDATEPROGRESS, and
 * startUpdateCheck builds the configuration from the settings and starts one TAutoUpdate.
 * handleProgress turns the worker's posted events into the progress window. workerEnded is queued
 * onto this thread when the worker finishes; it writes "upinfo.up", starts the updater when a new
 * version was kept, and reports the outcome.
 */
#include "update/ui/UpdateController.h"

#include "platform/ui/MessageDispatch.h"
#include "shell/settings/ui/SettingsStore.h"
#include "shell/ui/ClientContext.h"
#include "update/UpdateFlow.h"
#include "update/ui/AutoUpdate.h"
#include "update/ui/ProgramStarter.h"
#include "update/ui/UpdateProgress.h"
#include "webapi/ui/ApiRequest.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QProgressBar>

#include <algorithm>
#include <climits>
#include <system_error>

namespace cf {

TUpdateController::TUpdateController(IClientContext& ctx, QObject* parent)
    : QObject(parent),
      m_ctx(ctx),
      m_starter(std::make_unique<TDetachedProgramStarter>()),
      m_programFileName(QFileInfo(QCoreApplication::applicationFilePath()).fileName()),
      m_timeoutMs(kApiTimeoutMs),
      m_publicKey(update::builtInPublicKey()) {
    setObjectName(QStringLiteral("update"));
    ctx.messages().own(WM_UPDATEPROGRESS, this, [this](TMsgEvent& e) { handleProgress(e); });
}

TUpdateController::~TUpdateController() {
    // A run under way ends with the program; no updater is started then.
    if (m_worker) {
        // Cut first, so the finished signal queues no workerEnded against a controller being
        // destroyed.
        m_worker->disconnect(this);
        m_worker->stop();
        m_worker->wait();
        delete m_worker;
    }
    // The window deletes itself on close, so the guarded pointer may already be null and nothing
    // is deleted twice.
    delete m_progress.data();
}

Tfmuppro* TUpdateController::progressWindow() const {
    return m_progress;
}

void TUpdateController::setProgramStarter(std::unique_ptr<IProgramStarter> starter) {
    if (starter) m_starter = std::move(starter);
}

void TUpdateController::startUpdateCheck(const QString& baseUrl) {
    // m_started makes later calls do nothing, even after the worker has ended. An empty URL leaves
    // the check unstarted, so a later call can still start it.
    if (m_started || baseUrl.isEmpty()) return;
    m_started = true;
    const TSettingsStore& s = m_ctx.settings();
    update::UpdateConfig config{m_ctx.programDir(), baseUrl.toStdString(), s.get(settings::keys::webapikey),
                                s.get(settings::keys::updatername), m_publicKey};
    // The progress target is the message dispatch, which routes the posted events to
    // handleProgress on the main thread.
    m_worker = new TAutoUpdate(&m_ctx.messages(), std::move(config));
    m_worker->setTransferTimeout(m_timeoutMs);
    connect(m_worker, &QThread::finished, this, &TUpdateController::workerEnded, Qt::QueuedConnection);
    m_worker->start();
}

void TUpdateController::handleProgress(TMsgEvent& e) {
    // Clamped for the bar: lParam can reach 4,294,967,295, so for example 4,000,000,000 becomes
    // INT_MAX.
    const int value = static_cast<int>(std::min<qint64>(e.lParam().toLongLong(), INT_MAX));
    switch (e.wParam()) {
        case 1:
            // Each transfer sends 1. Once a 3 has closed and deleted the window, the null pointer
            // leads to a new one.
            if (!m_progress) {
                m_progress = new Tfmuppro(m_ctx.mainWidget());
                m_progress->centreOnOwner();
            }
            // A maximum of 0 (unknown size) makes the bar a busy indicator.
            m_progress->ProgressBar1->setRange(0, value);
            m_progress->show();
            break;
        case 2:
            if (m_progress) m_progress->ProgressBar1->setValue(value);
            break;
        case 3:
            if (m_progress) m_progress->close();
            break;
        default:
            break;
    }
}

void TUpdateController::workerEnded() {
    if (!m_worker) return;
    // finished can arrive just before the thread has fully returned; waiting makes the report safe
    // to read.
    m_worker->wait();
    const bool bupdate = m_worker->bupdate();
    // Deleted later because this slot runs in answer to the worker's own signal.
    m_worker->deleteLater();
    m_worker = nullptr;

    bool started = false;
    if (bupdate) {
        const std::filesystem::path& dir = m_ctx.programDir();
        update::writeUpInfo(dir, m_programFileName.toLocal8Bit().toStdString());
        // Only a plain file name is joined to the program directory, so the setting cannot name a
        // file in another folder.
        if (const auto name = update::plainFileName(m_ctx.settings().get(settings::keys::updatername))) {
            const std::filesystem::path updater = dir / *name;
            std::error_code ec;
            // The error-code overload makes a failed check count as no updater instead of
            // throwing.
            if (std::filesystem::is_regular_file(updater, ec))
                started =
                    m_starter->start(QString::fromStdString(updater.string()), QString::fromStdString(dir.string()));
        }
    }
    emit updateFinished(bupdate, started);
}

}  // namespace cf
