// The client's entry: one copy per program directory; a second start shows
// the running copy's main window and ends.

#include "platform/DirectoryLock.h"
#include "platform/FileIo.h"
#include "platform/ui/ClientDirectory.h"
#include "platform/ui/Messages.h"
#include "platform/ui/SingleInstance.h"
#include "platform/ui/TerminationSignals.h"
#include "shell/dialogs/ui/ErrorReport.h"
#include "shell/dialogs/ui/MsgBox.h"
#include "shell/dialogs/ui/Skin.h"
#include "shell/dialogs/ui/TipInfo.h"
#include "app/ui/Application.h"
#include "app/ui/ClientFeatures.h"
#include "app/ui/Log.h"
#include "app/ui/MainWindow.h"

#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>

namespace {

// Printed for --help, before any window system is touched; the manual page
// is made from it.
constexpr const char* kHelpText =
    "Usage: chengfeng [--help]\n"
    "Trend analysis of a five-digit, high-frequency lottery (乘风彩票趋势分析).\n"
    "\n"
    "The client takes no other options. A second start brings the running copy\n"
    "forward.\n"
    "\n"
    "Options:\n"
    "  -h, --help    print this text and exit\n"
    "\n"
    "Files:\n"
    "  The program directory holds the client's files: Data.db (the draw\n"
    "  history), soft.dll (the settings), config.dll (the remembered account).\n"
    "  It is the directory of the executable for a copy that is not installed\n"
    "  and may write there; otherwise the user's data directory,\n"
    "  $XDG_DATA_HOME/chengfeng (by default ~/.local/share/chengfeng), made on\n"
    "  the first start with access for the owner only. The sounds data/1.mp3\n"
    "  and data/2.mp3 are taken from the program directory, else from the\n"
    "  installed share directory (<prefix>/share/chengfeng).\n";

}  // namespace

int main(int argc, char** argv) {
    if (argc > 1 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0)) {
        std::fputs(kHelpText, stdout);
        return 0;
    }
    cf::TApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("chengfeng"));
    QGuiApplication::setApplicationDisplayName(QStringLiteral("乘风彩票趋势分析"));
    // The desktop entry's name: the window is matched to its entry and icon.
    QGuiApplication::setDesktopFileName(QStringLiteral("chengfeng"));
    // Hidden in the tray is still running: only a confirmed exit ends it.
    QApplication::setQuitOnLastWindowClosed(false);

    // Beside the executable for a portable copy, the user's data directory
    // for an installed one.
    std::filesystem::path programDir;
    try {
        programDir = cf::clientProgramDirectory();
    } catch (const cf::StreamError& e) {
        cf::ShowSysMsg(QString::fromStdString(e.describe()), QStringLiteral("乘风彩票趋势分析"), 3);
        return 1;
    }

    // One copy per program directory: its lock lies there.
    cf::SingleInstance single(QCoreApplication::applicationFilePath(),
                              QString::fromStdU16String(programDir.u16string()));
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
    cf::DirectoryLock dirLock;
    QString dirInUse;
    try {
        dirLock = cf::DirectoryLock::acquire(programDir, cf::DirectoryLock::Holder::Client,
                                             {std::chrono::milliseconds(0), std::chrono::milliseconds(5000)});
        if (!dirLock.held())
            dirInUse = QStringLiteral("程序目录正被另一个程序使用：%1").arg(QString::fromStdString(programDir.string()));
    } catch (const cf::StreamError& e) {
        // A directory nobody may write in: nothing to guard.
        qCWarning(lcShell) << "no directory lock:" << e.describe().c_str();
    }

    cf::applySkin(app);
    if (!cf::installQtTranslations(app)) qCInfo(lcShell) << "Qt's Chinese texts (qtbase_zh_CN) not found";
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
