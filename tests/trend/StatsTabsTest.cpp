// The statistics tabs of the main window: filled from the active trend
// window, their clicks and keys, and the tips that close for good.

#include "selection/ClientFixture.h"
#include "selection/NumberLists.h"
#include "shell/settings/ui/SettingsStore.h"
#include "app/ui/Application.h"
#include "trend/PagePara.h"
#include "trend/StatsLists.h"
#include "trend/ui/StatsListView.h"
#include "trend/ui/TrendWindow.h"

#include <QCheckBox>
#include <QPushButton>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>

using cf::TfrmMain2;
using cf::TPagePara;
using cf::TStatsListView;
using cf::test::ClientFixture;

// QtTest calls init before and cleanup after every private slot, so each test starts from a new
// fixture and a freshly opened first window.
class StatsTabsTest : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void fillsFromTheActiveWindow();
    void omissionRowOpensItsTrend();
    void spanAndSumRowsOpenTheirTrend();
    void probabilityRowOpensTheDigitsTrend();
    void keysStepThroughTheDigits();
    void tipsCloseForGood();

private:
    // Valid only between init and cleanup, while m_f holds a fixture.
    ClientFixture& f() { return *m_f; }
    cf::TStatsTabsController* tabs() { return f().tabs(); }
    // The list scrolls first so that the item's rectangle lies inside the viewport before the
    // click lands on its centre.
    void clickRow(TStatsListView* list, int row) {
        QTreeWidgetItem* item = list->topLevelItem(row);
        list->scrollToItem(item);
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(item).center());
    }
    std::unique_ptr<ClientFixture> m_f;
};

void StatsTabsTest::init() {
    // Any error the code reports fails the running test with its text instead of showing a dialog.
    cf::setErrorReporter([](const QString& t) { QFAIL(qPrintable(t)); });
    m_f = std::make_unique<ClientFixture>();
    f().w->show();
    // Waiting for exposure makes sure later mouse clicks reach a window that is actually on
    // screen.
    QVERIFY(QTest::qWaitForWindowExposed(f().w.get()));
    // The tabs follow the window of the first query.
    QVERIFY(f().queryFirstWindow());
}

// The fixture is destroyed before the reporter is cleared, so errors raised while tearing down
// still fail the test.
void StatsTabsTest::cleanup() {
    m_f.reset();
    cf::setErrorReporter({});
}

void StatsTabsTest::fillsFromTheActiveWindow() {
    TfrmMain2* start = f().windows()->SLWin[0];
    const std::vector<std::string> yl = start->showyl();
    QCOMPARE(int(yl.size()), 100);
    TStatsListView* lbyl = tabs()->lbyl;
    QCOMPARE(lbyl->topLevelItemCount(), 100);
    for (int i = 0; i < 100; ++i) {
        QTreeWidgetItem* item = lbyl->topLevelItem(i);
        QCOMPARE(item->text(0), QStringLiteral("遗漏%1").arg(i));
        QCOMPARE(item->text(1), QString::fromStdString(yl[std::size_t(i)]));
        // The hidden data of each row is the row hint, "遗漏i," followed by the digits, so a click
        // can recover both halves.
        QCOMPARE(item->data(0, Qt::UserRole).toString(), QStringLiteral("遗漏%1,").arg(i) + item->text(1));
    }

    cf::TArrayDM table{};
    start->GetDMGL(table);
    // The expected rows come from the same ProbabilityRows over the window's own table; only rows
    // 0 to 9 carry a tone, since row 10 is the theory row.
    const auto rows = cf::ProbabilityRows(table);
    TStatsListView* lbdm = tabs()->lbdm;
    QCOMPARE(lbdm->topLevelItemCount(), 11);
    for (int r = 0; r < 11; ++r) {
        QTreeWidgetItem* item = lbdm->topLevelItem(r);
        QCOMPARE(item->text(0), QString::fromStdString(rows[std::size_t(r)].text0));
        for (int c = 0; c < 5; ++c) {
            const cf::TGlCell& cell = rows[std::size_t(r)].cells[std::size_t(c)];
            QCOMPARE(item->text(c + 1), QString::fromStdString(cell.text));
            if (r < 10)
                QCOMPARE(item->data(c + 1, TStatsListView::ToneRole).toInt(),
                         int(cell.green ? TStatsListView::Above : TStatsListView::Below));
        }
    }
    QCOMPARE(lbdm->topLevelItem(10)->text(0), QStringLiteral("理论"));
    QCOMPARE(lbdm->topLevelItem(10)->text(1), QStringLiteral("27.1%"));
    QCOMPARE(lbdm->toneColor(TStatsListView::Above), QColor(0x00, 0x82, 0x02));
    QCOMPARE(lbdm->toneColor(TStatsListView::Below), QColor(0xB5, 0x00, 0x00));

    // Another window made active from the manager (window list, next,
    // previous) brings its own figures.
    f().panels()->setStarCount(2);
    f().panels()->panel(2)->row(0)->setDigits(QStringLiteral("0123456789"));
    f().panels()->panel(2)->row(1)->setDigits(QStringLiteral("0123456789"));
    QTest::mouseClick(f().panels()->panel(2)->btnadd, Qt::LeftButton);
    QCOMPARE(lbdm->topLevelItem(10)->text(1), QStringLiteral("19%"));
    // Activating the first window again restores both its probability figures and its omission
    // list.
    f().windows()->ActivateWin(start);
    QCOMPARE(lbdm->topLevelItem(10)->text(1), QStringLiteral("27.1%"));
    QCOMPARE(lbyl->topLevelItem(0)->text(1), QString::fromStdString(yl[0]));
}

void StatsTabsTest::omissionRowOpensItsTrend() {
    TfrmMain2* start = f().windows()->SLWin[0];
    const QString line0 = tabs()->lbyl->topLevelItem(0)->text(1);
    const QString caption = start->windowTitle();
    QVERIFY(caption.startsWith(QStringLiteral("三星 后三 号码： 000 001 002")));
    // With one star chosen, the omission trend opens for 个位, which shows up as iws 1 and iway 5.
    f().panels()->setStarCount(1);  // an omission trend of 个位
    clickRow(tabs()->lbyl, 5);
    QCOMPARE(start->title(), QStringLiteral("遗漏：5"));
    QCOMPARE(start->windowTitle(), caption);  // the caption stays
    QCOMPARE(start->PagePara.itype, TPagePara::kOmission);
    QCOMPARE(start->PagePara.iylnum, 6);
    QCOMPARE(start->PagePara.iws, 1);
    QCOMPARE(start->PagePara.iway, 5);
    // The window keeps the omission list of its last number series.
    QCOMPARE(tabs()->lbyl->topLevelItemCount(), 100);
    QCOMPARE(tabs()->lbyl->topLevelItem(0)->text(1), line0);

    // A window that never ran a number series empties the tab.
    f().windows()->CloseAllWin();
    clickRow(tabs()->lbyl, 3);
    QCOMPARE(int(f().windows()->SLWin.size()), 1);
    QCOMPARE(f().windows()->SLWin[0]->title(), QStringLiteral("遗漏：3"));
    QCOMPARE(tabs()->lbyl->topLevelItemCount(), 0);
}

void StatsTabsTest::spanAndSumRowsOpenTheirTrend() {
    f().panels()->setStarCount(3);
    // The span and sum tab is visible with 3 stars and hidden again with 1 star.
    QVERIFY(f().w->tabs()->isTabVisible(3));
    f().w->tabs()->setCurrentIndex(3);
    TfrmMain2* start = f().windows()->SLWin[0];
    const int omissionRows = tabs()->lbyl->topLevelItemCount();
    clickRow(tabs()->lvhz, 12);
    QCOMPARE(start->title(), QStringLiteral("和值：12"));
    QCOMPARE(start->PagePara.itype, TPagePara::kSum);
    QCOMPARE(start->PagePara.iylnum, 12);
    QCOMPARE(start->PagePara.iws, 3);
    QCOMPARE(start->PagePara.iway, 3);
    clickRow(tabs()->lvkd, 4);
    QCOMPARE(start->title(), QStringLiteral("跨度：4"));
    QCOMPARE(start->PagePara.itype, TPagePara::kSpan);
    QCOMPARE(start->PagePara.iylnum, 4);
    // Opening sum and span trends leaves the omission list as it was.
    QCOMPARE(tabs()->lbyl->topLevelItemCount(), omissionRows);
    QCOMPARE(tabs()->lvhz->topLevelItem(27)->text(0), QStringLiteral("和值27"));
    // With 3 stars the sums run from 0 to 27, which makes 28 rows.
    QCOMPARE(tabs()->lvhz->topLevelItemCount(), 28);
    f().panels()->setStarCount(1);
    QVERIFY(!f().w->tabs()->isTabVisible(3));
}

void StatsTabsTest::probabilityRowOpensTheDigitsTrend() {
    f().w->tabs()->setCurrentIndex(1);
    TfrmMain2* start = f().windows()->SLWin[0];
    TStatsListView* lbdm = tabs()->lbdm;
    // 2 stars, 后二, digit 7: the 19 numbers holding a 7, on way 2.
    f().panels()->setStarCount(2);
    clickRow(lbdm, 7);
    QCOMPARE(start->PagePara.iws, 2);
    QCOMPARE(start->PagePara.iway, 2);
    QCOMPARE(start->PagePara.data, cf::ExpandGroup(2, "7"));
    // The two-digit numbers that contain a 7 are the 10 with a 7 first and the 10 with a 7 second,
    // less 77 counted twice, which makes 19.
    QCOMPARE(start->PagePara.data.size(), std::size_t(19));
    QVERIFY(start->windowTitle().startsWith(QStringLiteral("二星 后二 号码： 07 17 27")));
    // The list shows the new series' figures with the row still selected.
    QCOMPARE(lbdm->selectedRow(), 7);
    QCOMPARE(lbdm->topLevelItem(10)->text(1), QStringLiteral("19%"));
    // "理论" holds no digit: a series that never hits.
    clickRow(lbdm, 10);
    // The theory row gives an empty number list, so the series never hits and its hit percentage
    // is 0.
    QVERIFY(start->PagePara.data.empty());
    QCOMPARE(start->dataFile().iWjPer(), 0.0);
    // One star: the digit itself.
    f().panels()->setStarCount(1);
    clickRow(lbdm, 3);
    QCOMPARE(start->PagePara.iws, 1);
    QCOMPARE(start->PagePara.iway, 5);
    QCOMPARE(start->PagePara.data, std::vector<std::string>{"3"});
    // Not logged in: nothing opens.
    f().queries()->setLoggedIn(false);
    clickRow(lbdm, 4);
    QCOMPARE(start->PagePara.data, std::vector<std::string>{"3"});
    QCOMPARE(f().tipText(), QStringLiteral("请登录后使用！"));
}

void StatsTabsTest::keysStepThroughTheDigits() {
    f().w->tabs()->setCurrentIndex(1);
    TfrmMain2* start = f().windows()->SLWin[0];
    TStatsListView* lbdm = tabs()->lbdm;
    f().panels()->setStarCount(3);
    clickRow(lbdm, 9);
    QCOMPARE(start->PagePara.data, cf::ExpandGroup(3, "9"));
    QTest::keyClick(lbdm, Qt::Key_S);
    QCOMPARE(lbdm->selectedRow(), 0);
    QCOMPARE(start->PagePara.data, cf::ExpandGroup(3, "0"));
    QTest::keyClick(lbdm, Qt::Key_S);
    QCOMPARE(lbdm->selectedRow(), 1);
    QTest::keyClick(lbdm, Qt::Key_W);
    // From row 1, W goes to 0 and then wraps to 9.
    QTest::keyClick(lbdm, Qt::Key_W);
    QCOMPARE(lbdm->selectedRow(), 9);
    QCOMPARE(start->PagePara.data, cf::ExpandGroup(3, "9"));
    // Down past the digits skips the theory row back to row 0.
    QTest::keyClick(lbdm, Qt::Key_Down);
    QCOMPARE(lbdm->selectedRow(), 0);
    QCOMPARE(start->PagePara.data, cf::ExpandGroup(3, "0"));
    QTest::keyClick(lbdm, Qt::Key_Down);
    QCOMPARE(lbdm->selectedRow(), 1);
    // Nothing selected: S and W go to row 0.
    lbdm->selectRowSilently(-1);
    QTest::keyClick(lbdm, Qt::Key_W);
    QCOMPARE(lbdm->selectedRow(), 0);
}

void StatsTabsTest::tipsCloseForGood() {
    QCOMPARE(tabs()->txttip2->text(), QStringLiteral("小提示：双击遗漏行可以查看遗漏趋势"));
    QVERIFY(tabs()->txttip1->text().startsWith(QStringLiteral("小提示：\n1.胆码概率高于理论值用绿色显示，反之红色\n")));
    QCOMPARE(tabs()->Button2->text(), QStringLiteral("hidetip1"));
    QCOMPARE(tabs()->Button3->text(), QStringLiteral("hidetip2"));
    QCOMPARE(tabs()->Button2->toolTip(), QStringLiteral("关闭显示，关闭后不再出现"));
    // Counts the store's saved signals: each hide button must save exactly once.
    QSignalSpy saved(&f().w->settings(), &cf::TSettingsStore::saved);
    f().w->tabs()->setCurrentIndex(1);
    QVERIFY(tabs()->txttip1->isVisible());
    QTest::mouseClick(tabs()->Button2, Qt::LeftButton);
    QVERIFY(tabs()->txttip1->isHidden());
    QVERIFY(!tabs()->txttip2->isHidden());
    QVERIFY(f().w->settings().get(cf::settings::keys::hidetip1));
    QVERIFY(!f().w->settings().get(cf::settings::keys::hidetip2));
    QCOMPARE(saved.count(), 1);
    QTest::mouseClick(tabs()->Button3, Qt::LeftButton);
    QVERIFY(tabs()->txttip2->isHidden());
    QVERIFY(f().w->settings().get(cf::settings::keys::hidetip2));
    // Written to the file: a new start keeps them hidden.
    m_f->w.reset();
    cf::Tfmshmain again(f().dir.path());
    again.setQuitFunction([] {});
    again.setFeatures(cf::createClientFeatures(again));
    // The probability page is created only on demand, so it must exist before its controller can
    // be found.
    again.ensureTabPage(1);  // the probability page is made when first needed
    auto* t = again.features()->findChild<cf::TStatsTabsController*>();
    QVERIFY(t->txttip1->isHidden() && t->txttip2->isHidden());
}

int main(int argc, char** argv) {
    cf::TApplication app(argc, argv);
    // Keeps the application running while the tests close and reopen windows.
    QApplication::setQuitOnLastWindowClosed(false);
    StatsTabsTest t;
    return QTest::qExec(&t, argc, argv);
}

#include "StatsTabsTest.moc"
