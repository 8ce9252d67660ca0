// The client's entry: one copy per user; a second start shows the running
// copy's main window and ends.

#include "platform/DirectoryLock.h"
#include "platform/FileIo.h"
#include "platform/ui/Messages.h"
#include "platform/ui/SingleInstance.h"
#include "platform/ui/TerminationSignals.h"
#include "shell/dialogs/ui/ErrorReport.h"
#include "shell/dialogs/ui/MsgBox.h"
#include "shell/dialogs/ui/Skin.h"
#include "shell/dialogs/ui/TipInfo.h"
#include "shell/ui/Application.h"
#include "shell/ui/ClientFeatures.h"
#include "shell/ui/Log.h"
#include "shell/ui/MainWindow.h"

#include <chrono>
#include <filesystem>
#include <memory>

int main(int argc, char** argv) {
    cf::TApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("chengfeng"));
    QGuiApplication::setApplicationDisplayName(QStringLiteral("乘风彩票趋势分析"));
    // Hidden in the tray is still running: only a confirmed exit ends it.
    QApplication::setQuitOnLastWindowClosed(false);

    cf::SingleInstance single(QCoreApplication::applicationFilePath());
    if (!single.tryAcquire()) {
        // Another copy runs: ask it to show itself. No answer (it is still
        // starting, or it is another program's copy) ends this start quietly.
        single.sendToRunning(cf::WM_SHOWINSTANCE);
        return 0;
    }

    // The program directory is this run's to write: a command that is
    // writing gets a few seconds to finish, then the client holds the
    // directory until it ends, before it reads any file, and later writing
    // commands are refused. If another program keeps it, the client still
    // starts and says so.
    const std::filesystem::path programDir = QCoreApplication::applicationDirPath().toStdString();
    cf::DirectoryLock dirLock;
    QString dirInUse;
    try {
        dirLock = cf::DirectoryLock::acquire(programDir, cf::DirectoryLock::Holder::Client,
                                             {std::chrono::milliseconds(0), std::chrono::milliseconds(5000)});
        if (!dirLock.held())
            dirInUse = QStringLiteral("the directory is in use: %1").arg(QString::fromStdString(programDir.string()));
    } catch (const cf::StreamError& e) {
        // A directory nobody may write in: nothing to guard.
        qCWarning(lcShell) << "no directory lock:" << e.describe().c_str();
    }

    cf::applySkin(app);
    std::unique_ptr<cf::Tfmshmain> fmshmain;
    try {
        fmshmain = std::make_unique<cf::Tfmshmain>(programDir);
        fmshmain->setFeatures(cf::createClientFeatures(*fmshmain));
    } catch (const std::exception& e) {
        cf::ShowSysMsg(cf::describeException(e), QStringLiteral("乘风彩票趋势分析"), 3);
        return 1;
    }
    if (!dirInUse.isEmpty()) cf::reportError(dirInUse);
    auto fmtipinfo = std::make_unique<cf::Tfmtipinfo>(fmshmain.get());

    // The system asks the program to end (the session ends, a service
    // manager stops it, Ctrl+C): end as a confirmed exit does, so the
    // destruction order runs and the plain settings file is removed.
    cf::TTerminationSignals termination;
    QObject::connect(&termination, &cf::TTerminationSignals::terminationRequested, fmshmain.get(), [&fmshmain](int sig) {
        qCInfo(lcShell) << "ending on signal" << sig;
        fmshmain->ExitNow();
    });

    single.setHandler([&fmshmain](int message) {
        if (!fmshmain) return;
        if (message == cf::WM_SHOWINSTANCE) {
            cf::TMsgEvent ev(message);
            QCoreApplication::sendEvent(fmshmain.get(), &ev);
        } else if (message == cf::WM_CLOSE) {
            fmshmain->close();
        }
    });
    fmshmain->show();
    if (!single.listen()) qCWarning(lcShell) << "cannot listen for later starts";
    qCInfo(lcShell) << "started";

    app.exec();
    single.setHandler({});
    fmshmain.reset();
    fmtipinfo.reset();
    dirLock.release();
    return 0;
}
