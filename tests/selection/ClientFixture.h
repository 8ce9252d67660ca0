#pragma once
// The real main window with its features over a demo history in a fresh
// program directory, the fading tip it reports through, and quick access
// to the selection's and the statistics tabs' controllers.

#include "TempDir.h"
#include "history/DemoHistory.h"
#include "history/HisManager.h"
#include "selection/ui/QueriesController.h"
#include "selection/ui/SelectionPanels.h"
#include "shell/dialogs/ui/ErrorReport.h"
#include "shell/dialogs/ui/TipInfo.h"
#include "app/ui/ClientFeatures.h"
#include "app/ui/MainWindow.h"
#include "shell/windows/ui/TrendWindowManager.h"
#include "trend/ui/StatsTabsController.h"

#include <QLabel>
#include <QPushButton>
#include <QTest>

#include <memory>

namespace cf::test {

class ClientFixture {
public:
    explicit ClientFixture(int draws = 3000) {
        if (draws > 0) {
            THisManager his(dir.path());
            fillDemoHistory(his, draws, 3);
            his.Save();
        }
        w = std::make_unique<Tfmshmain>(dir.path());
        w->setQuitFunction([] {});
        w->setFeatures(createClientFeatures(*w));
        tip = std::make_unique<Tfmtipinfo>(w.get());
        // The queries are gated on a login; the tests log in unless they
        // look at the gate.
        queries()->setLoggedIn(true);
    }
    ~ClientFixture() {
        w.reset();
        tip.reset();
    }

    TQueriesController* queries() const { return w->features()->findChild<TQueriesController*>(); }
    TSelectionPanels* panels() const { return queries()->panels(); }
    TStatsTabsController* tabs() const { return w->features()->findChild<TStatsTabsController*>(); }
    TTrendWindowManager* windows() const { return w->features()->findChild<TTrendWindowManager*>(); }

    // The client starts without trend windows. The first query of a run: 3
    // stars, 后三, direct, 0 to 4 in each row (125 numbers); it opens
    // trend window 1.
    TfrmMain2* queryFirstWindow() const {
        panels()->setStarCount(3);
        TPickPanel* p = panels()->panel(3);
        p->setMode(TPickMode::Direct);
        for (int i = 0; i < p->rowCount(); ++i) p->row(i)->setDigits(QStringLiteral("01234"));
        p->btnse->click();
        return windows()->SLWin.empty() ? nullptr : windows()->SLWin.front().data();
    }

    QString tipText() const { return Tfmtipinfo::instance()->txtinfo->text(); }
    void clearTip() const { Tfmtipinfo::instance()->txtinfo->clear(); }
    // Lets the layouts settle.
    void settle() const {
        for (int i = 0; i < 3; ++i) QCoreApplication::processEvents();
    }

    TempDir dir;
    std::unique_ptr<Tfmshmain> w;
    std::unique_ptr<Tfmtipinfo> tip;
};

}  // namespace cf::test
