// The client's entry: one copy per user; a second start shows the running
// copy's main window and ends.

#include "platform/SingleInstance.h"
#include "shell/Application.h"
#include "shell/Log.h"
#include "shell/MainWindow.h"
#include "shell/Messages.h"
#include "shell/MsgBox.h"
#include "shell/Skin.h"
#include "shell/TipInfo.h"

#include <memory>

int main(int argc, char** argv) {
    cf::TApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("chengfeng"));
    // Hidden in the tray is still running: only a confirmed exit ends it.
    QApplication::setQuitOnLastWindowClosed(false);

    cf::SingleInstance single(QCoreApplication::applicationFilePath());
    if (!single.tryAcquire()) {
        // Another copy runs: ask it to show itself. No answer (it is still
        // starting, or it is another program's copy) ends this start quietly.
        single.sendToRunning(cf::WM_SHOWINSTANCE);
        return 0;
    }

    cf::applySkin(app);
    std::unique_ptr<cf::Tfmshmain> fmshmain;
    try {
        fmshmain = std::make_unique<cf::Tfmshmain>(QCoreApplication::applicationDirPath().toStdString());
    } catch (const std::exception& e) {
        cf::ShowSysMsg(cf::describeException(e), QStringLiteral("乘风彩票趋势分析"), 3);
        return 1;
    }
    auto fmtipinfo = std::make_unique<cf::Tfmtipinfo>(fmshmain.get());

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
    return 0;
}
