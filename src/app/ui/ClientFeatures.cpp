#include "app/ui/ClientFeatures.h"

#include "account/ui/AccountController.h"
#include "filter/ui/FilterController.h"
#include "history/ui/DrawHeaderController.h"
#include "net/ui/DrawFeedController.h"
#include "net/ui/FeedOptions.h"
#include "notice/ui/LinksController.h"
#include "notice/ui/Riser.h"
#include "selection/ui/QueriesController.h"
#include "shell/clock/ui/ClockController.h"
#include "shell/clock/ui/ScheduleOptions.h"
#include "shell/options/ui/OptionsController.h"
#include "shell/sound/ui/SoundController.h"
#include "shell/sound/ui/SoundOptions.h"
#include "app/ui/MainWindow.h"
#include "shell/windows/ui/TrendOptions.h"
#include "shell/windows/ui/TrendWindowManager.h"
#include "stats/ui/ReminderController.h"
#include "trend/ui/StatsTabsController.h"
#include "update/ui/UpdateController.h"

#include <QTimer>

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
    auto* tabs = new TStatsTabsController(ctx, owner);
    auto* queries = new TQueriesController(ctx, *windows, *tabs, owner);
    auto* filter = new TFilterController(ctx, owner);
    auto* reminders = new TReminderController(ctx, owner);
    auto* clock = new TClockController(ctx, owner);
    auto* sound = new TSoundController(ctx, owner);
    auto* links = new TLinksController(ctx, owner);
    auto* feed = new TDrawFeedController(ctx, owner);
    auto* update = new TUpdateController(ctx, owner);

    // The road of a new draw: the header shows it, the countdown follows,
    // the trend windows rebuild (then the history tab), the sound plays and
    // the reminder scan is armed.
    QObject::connect(header, &TDrawHeaderController::drawingStateLeft, clock, &TClockController::leaveDrawingState);
    QObject::connect(header, &TDrawHeaderController::countdownRestartRequested, clock,
                     &TClockController::restartCountdown);
    QObject::connect(clock, &TClockController::countdownTextChanged, header, &TDrawHeaderController::setCountdownText);
    QObject::connect(header, &TDrawHeaderController::trendRefreshRequested, windows, &TTrendWindowManager::RefreshAllWin);
    QObject::connect(windows, &TTrendWindowManager::windowsRefreshed, header, &TDrawHeaderController::windowsRefreshed);
    QObject::connect(header, &TDrawHeaderController::soundRequested, sound, &TSoundController::PlaySound);
    QObject::connect(header, &TDrawHeaderController::drawShown, reminders, [reminders] { reminders->tmrtx->start(); });
    // The reminder check's sound 2, and the 1-star trend of a reminder row's
    // cold digits. The notice goes when the main window is shown or activated.
    QObject::connect(reminders, &TReminderController::soundRequested, sound, &TSoundController::PlaySound);
    QObject::connect(reminders, &TReminderController::trendRequested, queries,
                     [queries](int position, const QString& digits) { ShowOneStarTrend(*queries, position, digits); });
    QObject::connect(&fm, &Tfmshmain::noticeCloseRequested, &fm, [] { TfrmRiser::CloseNotice(); });
    // Live data: every successful web login (re)connects the data service, a
    // logout closes it; the feed's draws take the road above, a history
    // batch reloads the views and shows the newest draw.
    QObject::connect(account, &TAccountController::loggedIn, feed, &TDrawFeedController::connectService);
    QObject::connect(account, &TAccountController::loggedOut, feed, &TDrawFeedController::closeService);
    QObject::connect(feed, &TDrawFeedController::serviceStateChanged, &fm, &Tfmshmain::SetServiceState);
    QObject::connect(&fm, &Tfmshmain::historyRequested, feed, &TDrawFeedController::RequestHistory);
    QObject::connect(feed, &TDrawFeedController::drawArrived, header, [header](const QString& issue, const QString& number) {
        header->addQs(issue.toStdString(), number.toStdString());
    });
    QObject::connect(feed, &TDrawFeedController::countdownRestartRequested, clock, &TClockController::restartCountdown);
    QObject::connect(feed, &TDrawFeedController::historyAppended, &fm, &Tfmshmain::notifyHistoryChanged);
    QObject::connect(feed, &TDrawFeedController::showLatestRequested, header, &TDrawHeaderController::ShowLatest);
    // The scheduled shutdown: the window ends for real when the system closes it.
    QObject::connect(clock, &TClockController::shutdownStarting, &fm, [&fm] { fm.bclose = true; });

    QObject::connect(&fm, &Tfmshmain::historyChanged, windows, &TTrendWindowManager::RefreshAllWin);
    QObject::connect(&fm, &Tfmshmain::characterKey, windows, &TTrendWindowManager::forwardKey);
    // The selection: queries need a logged-in user; the statistics tabs
    // follow the active trend window; the panels are laid out with the
    // window. The filter opens from the tray and from its button right of
    // the window tool bar, and shows its numbers as an own-pick query.
    queries->setLoggedIn(account->isLoggedIn());
    QObject::connect(account, &TAccountController::loginStateChanged, queries, &TQueriesController::setLoggedIn);
    QObject::connect(windows, &TTrendWindowManager::statsSourceChanged, tabs, &TStatsTabsController::showWindowStats);
    QObject::connect(&fm, &Tfmshmain::panelsLayoutRequested, queries, &TQueriesController::LayoutPanels);
    windows->addBarButton(filter->barButton());
    QObject::connect(&fm, &Tfmshmain::filterRequested, filter, &TFilterController::ShowFilterWin);
    QObject::connect(filter, &TFilterController::viewTrendRequested, queries, &TQueriesController::ShowSelQS);
    // No trend window at start: the windows open when the last run ended
    // come back after the first successful login.
    QObject::connect(account, &TAccountController::loggedIn, windows, &TTrendWindowManager::restoreSession);

    fm.setSoundButtonOn(sound->playSound());
    QObject::connect(&fm, &Tfmshmain::soundToggleRequested, sound, &TSoundController::toggle);
    QObject::connect(sound, &TSoundController::playSoundChanged, &fm, &Tfmshmain::setSoundButtonOn);

    // The options dialog ("参数设置", "菜单"): the features' parts, top to bottom
    // in this order; confirming with automatic updates on asks for the
    // missing draws.
    auto* soundOptions = new TSoundOptions(owner);
    QObject::connect(soundOptions, &TCheckOption::written, sound, &TSoundController::setPlaySound);
    for (IOptionsPage* part : std::initializer_list<IOptionsPage*>{
             soundOptions, new TTrendOptions(owner), new TFeedOptions(owner), new TScheduleOptions(owner)})
        ctx.addOptionsPage(part);
    auto* options = new TOptionsController(ctx, fm.optionsPages(), owner);
    QObject::connect(&fm, &Tfmshmain::optionsRequested, options, &TOptionsController::Open);
    QObject::connect(options, &TOptionsController::historyRequested, feed, &TDrawFeedController::RequestHistory);
    // The update check starts once per run, when a web API host has passed.
    QObject::connect(account, &TAccountController::baseUrlChosen, update, &TUpdateController::startUpdateCheck);

    QObject::connect(&fm, &Tfmshmain::supportRequested, links, &TLinksController::openSupport);
    QObject::connect(&fm, &Tfmshmain::updatePageRequested, links, &TLinksController::openUpdatePage);
    return features;
}

}  // namespace cf
