#include "shell/ui/ClientFeatures.h"

#include "account/ui/AccountController.h"
#include "history/ui/DrawHeaderController.h"
#include "notice/ui/LinksController.h"
#include "shell/clock/ui/ClockController.h"
#include "shell/sound/ui/SoundController.h"
#include "shell/ui/MainWindow.h"
#include "shell/windows/ui/TrendWindowManager.h"
#include "stats/ui/ReminderController.h"
#include "trend/ui/StatsTabsController.h"

namespace cf {

std::unique_ptr<QObject> createClientFeatures(Tfmshmain& fm) {
    auto features = std::make_unique<QObject>();
    features->setObjectName(QStringLiteral("features"));
    QObject* owner = features.get();
    IClientContext& ctx = fm;

    // In the order of the window's regions; the trend windows, which use the
    // others, go first when the features are freed (children are freed in
    // the order they were made).
    auto* windows = new TTrendWindowManager(ctx, owner);
    auto* header = new TDrawHeaderController(ctx, owner);
    auto* account = new TAccountController(ctx, owner);
    new TStatsTabsController(ctx, owner);
    new TReminderController(ctx, owner);
    new TClockController(ctx, owner);
    auto* sound = new TSoundController(ctx, owner);
    auto* links = new TLinksController(ctx, owner);
    (void)account;

    QObject::connect(&fm, &Tfmshmain::historyChanged, header, &TDrawHeaderController::refresh);
    QObject::connect(&fm, &Tfmshmain::historyChanged, windows, &TTrendWindowManager::RefreshAllWin);
    QObject::connect(&fm, &Tfmshmain::characterKey, windows, &TTrendWindowManager::forwardKey);
    // Until the selection panels open trend windows, one shows at start.
    windows->openStartWindow();

    fm.setSoundButtonOn(sound->playSound());
    QObject::connect(&fm, &Tfmshmain::soundToggleRequested, sound, &TSoundController::toggle);
    QObject::connect(sound, &TSoundController::playSoundChanged, &fm, &Tfmshmain::setSoundButtonOn);

    QObject::connect(&fm, &Tfmshmain::supportRequested, links, &TLinksController::openSupport);
    QObject::connect(&fm, &Tfmshmain::updatePageRequested, links, &TLinksController::openUpdatePage);
    return features;
}

}  // namespace cf
