// The options dialog with the parts the features give it: its pages and
// page buttons, the fill from the settings, confirm (exactly the keys shown
// are written, one save, the history request) and cancel (nothing written).

#include "FakeClientContext.h"
#include "TempDir.h"
#include "history/HisManager.h"
#include "net/ui/FeedOptions.h"
#include "platform/ui/MessageDispatch.h"
#include "platform/ui/UrlOpener.h"
#include "shell/ShellTestUtil.h"
#include "shell/clock/ui/ScheduleOptions.h"
#include "shell/dialogs/ui/Skin.h"
#include "shell/options/ui/OptionsController.h"
#include "shell/options/ui/OptionsDialog.h"
#include "shell/settings/ui/SettingsStore.h"
#include "shell/sound/ui/SoundOptions.h"
#include "shell/ui/ClientContext.h"
#include "shell/windows/ui/TrendOptions.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QSpinBox>
#include <QStackedWidget>
#include <QTest>
#include <QToolButton>

#include <functional>
#include <set>

using cf::Tfmoption;
using cf::test::TempDir;
namespace keys = cf::settings::keys;

namespace {


// Looks up a descendant of w by type and object name, searching the whole subtree. On no match it
// logs the name and returns null, so a following QVERIFY both fails and leaves the missing
// control's name in the log.
template <class T>
T* child(QWidget* w, const char* name) {
    T* c = w->findChild<T*>(QString::fromLatin1(name));
    if (!c) qWarning() << "no control" << name;
    return c;
}

// Collects the store's lines into a set, so a before and after comparison ignores their order. The
// confirm test uses it to tell which lines a save added.
std::set<std::string> lineSet(const cf::TMyPara& p) {
    return {p.lines().begin(), p.lines().end()};
}

// The eight keys the dialog writes on confirm. A confirm with no changes must add exactly these
// and no others.
const std::set<std::string> kOptionKeys = {"showpj",    "showzb",   "playsound",   "taskclose",
                                           "closehour", "closemin", "closeenable", "closeupdate"};

}  // namespace

// Each test gets a fresh temporary folder, client context, set of option parts and controller from
// init(). cleanup() throws them all away, so no setting carries over from one test to the next.
class OptionsDialogTest : public QObject {
    Q_OBJECT
private slots:
    // Runs once before all tests, unlike init, which runs before each.
    void initTestCase();
    void init();
    void cleanup();

    void pagesAndPageButtons();
    void opensOnTheAskedPage_data();
    void opensOnTheAskedPage();
    void fillsFromTheStoreWithDefaults();
    void confirmWritesExactlyTheKeysItShows();
    void confirmAppliesTheChanges();
    void cancelWritesNothing_data();
    void cancelWritesNothing();
    void hourAndMinuteLimits();
    void siteLinkOpensTheBrowser();

private:
    // Opens the dialog on the page and runs action on it while it is shown.
    bool open(int page, const std::function<void(Tfmoption*)>& action);

    // Owns the four option parts and the controller. Resetting it first in cleanup deletes them
    // while the context they were built from still exists.
    std::unique_ptr<TempDir> m_dir;
    std::unique_ptr<cf::test::FakeClientContext> m_ctx;
    std::unique_ptr<QObject> m_owner;
    // Not owned here: the controller is a child of m_owner and goes with it.
    cf::TOptionsController* m_oc = nullptr;
};

void OptionsDialogTest::initTestCase() {
    cf::applySkin(*qApp);
}

void OptionsDialogTest::init() {
    m_dir = std::make_unique<TempDir>();
    m_ctx = std::make_unique<cf::test::FakeClientContext>(m_dir->path());
    // A fixed, shown main window gives pagesAndPageButtons a known centre to compare the dialog's
    // position against.
    m_ctx->main.setGeometry(100, 100, 1024, 750);
    m_ctx->main.show();
    m_owner = std::make_unique<QObject>();
    // In the order of the client: the parts of "常规设置", then "计划任务".
    for (cf::IOptionsPage* p : std::initializer_list<cf::IOptionsPage*>{
             new cf::TSoundOptions(m_owner.get()), new cf::TTrendOptions(m_owner.get()),
             new cf::TFeedOptions(m_owner.get()), new cf::TScheduleOptions(m_owner.get())})
        m_ctx->addOptionsPage(p);
    // Built after all four parts are registered, from the context's collected parts.
    m_oc = new cf::TOptionsController(*m_ctx, m_ctx->parts, m_owner.get());
}

void OptionsDialogTest::cleanup() {
    m_owner.reset();
    m_ctx.reset();
    m_dir.reset();
}

// whenShown runs the lambda once a Tfmoption appears and counts the showings in seen. The result
// is what m_oc->Open returns: the tests expect true after BitmapButton1 and false after
// BitmapButton2, the close button or Esc.
bool OptionsDialogTest::open(int page, const std::function<void(Tfmoption*)>& action) {
    int seen = 0;
    cf::test::whenShown<Tfmoption>(
        [&action](Tfmoption* d) {
            action(d);
            // A failed check leaves the action early: the dialog still ends.
            if (d->isVisible()) d->done(Tfmoption::ResultCancel);
        },
        &seen);
    const bool ok = m_oc->Open(page);
    // Only a warning; each test still checks its own results after the call.
    if (seen != 1) qWarning() << "the dialog was not shown";
    return ok;
}

void OptionsDialogTest::pagesAndPageButtons() {
    // When set, every page is grabbed and saved there, which helps to compare the look by eye.
    const QString shots = qEnvironmentVariable("CF_SCREENSHOT_DIR");
    open(0, [&](Tfmoption* d) {
        QCOMPARE(d->size(), QSize(598, 377));
        QVERIFY(d->windowFlags() & Qt::FramelessWindowHint);
        QCOMPARE(d->txtcaption->text(), QStringLiteral("参数设置"));
        QCOMPARE(d->frameGeometry().center(), m_ctx->main.frameGeometry().center());
        // Only pages that have content get a number. Each button's tag is its page plus one: page
        // 0 has btnrb1 with tag 1, and page 4 has btnrb5 with tag 5.
        QCOMPARE(d->pageNumbers(), (std::vector<int>{0, 1, 4}));
        const struct {
            int page;
            const char* button;
            int tag;
            const char* text;
        } buttons[] = {{0, "btnrb1", 1, "常规设置"}, {1, "btnrb2", 2, "计划任务"}, {4, "btnrb5", 5, "版权信息"}};
        for (const auto& b : buttons) {
            QToolButton* btn = child<QToolButton>(d->rcbtns, b.button);
            QVERIFY(btn);
            QCOMPARE(btn, d->pageButton(b.page));
            QCOMPARE(btn->property("tag").toInt(), b.tag);
            QCOMPARE(btn->text(), QString::fromUtf8(b.text));
            // Page widgets are named after their number: laytab0, laytab1, laytab4.
            QCOMPARE(d->pageWidget(b.page)->objectName(), QStringLiteral("laytab%1").arg(b.page));
        }
        // Page 0: the sound, the group "图形设置", the number updates, top to bottom.
        QWidget* p0 = d->pageWidget(0);
        auto* chksound = child<QCheckBox>(p0, "chksound");
        auto* chkpj = child<QCheckBox>(p0, "chkpj");
        auto* chkzb = child<QCheckBox>(p0, "chkzb");
        auto* chkupdate = child<QCheckBox>(p0, "chkupdate");
        QVERIFY(chksound && chkpj && chkzb && chkupdate);
        QCOMPARE(chksound->text(), QStringLiteral("播放软件提示音"));
        QCOMPARE(chkpj->text(), QStringLiteral("显示平均线"));
        QCOMPARE(chkzb->text(), QStringLiteral("显示坐标线"));
        QCOMPARE(chkupdate->text(), QStringLiteral("关闭自动更新号码"));
        QCOMPARE(qobject_cast<QGroupBox*>(chkpj->parentWidget())->title(), QStringLiteral("图形设置"));
        // Maps each control's origin into p0's coordinates. chkpj and chkzb sit inside a group
        // box, so their own positions would not compare with chksound's.
        const auto y = [p0](QWidget* w) { return w->mapTo(p0, QPoint()).y(); };
        QVERIFY(y(chksound) < y(chkpj) && y(chkpj) == y(chkzb) && y(chkzb) < y(chkupdate));
        // Page 1 and page 4.
        QWidget* p1 = d->pageWidget(1);
        QVERIFY(child<QCheckBox>(p1, "chktaskclose") && child<QSpinBox>(p1, "sphour") && child<QSpinBox>(p1, "spmin") &&
                child<QCheckBox>(p1, "chkcloseen"));
        QCOMPARE(qobject_cast<QGroupBox*>(child<QCheckBox>(p1, "chktaskclose")->parentWidget())->title(),
                 QStringLiteral("自动关机"));
        QWidget* p4 = d->pageWidget(4);
        QCOMPARE(child<QLabel>(p4, "txtver")->text(), QStringLiteral("软件版本：1.9(190101)"));
        QCOMPARE(child<QPushButton>(p4, "Text12")->text(), QStringLiteral("http://127.0.0.1:9000/"));
        QVERIFY(child<QLabel>(p4, "Text10")->text().contains(QStringLiteral("客服")));

        // A page button shows its page and looks pressed; the others do not.
        for (const auto& b : buttons) {
            // Clicking goes through the button's own handler, the same path a user takes. The loop
            // ends on page 4.
            d->pageButton(b.page)->click();
            QCOMPARE(d->currentPage(), b.page);
            QVERIFY(d->pageWidget(b.page)->isVisible());
            for (int other : d->pageNumbers()) {
                // The current page's button takes the style name opbtn2 and every other button
                // opbtn.
                QCOMPARE(d->pageButton(other)->property("skin").toString(),
                         QString::fromLatin1(other == b.page ? "opbtn2" : "opbtn"));
                if (other != b.page) QVERIFY(!d->pageWidget(other)->isVisible());
            }
            if (!shots.isEmpty()) d->grab().save(shots + QStringLiteral("/options-page%1.png").arg(b.page));
        }
        // SetTab of a number without a page selects nothing.
        d->SetTab(2);
        // Page 2 does not exist, so the page from the last click, 4, stays current.
        QCOMPARE(d->currentPage(), 4);
        // Cancelling here leaves the settings untouched for any later test step.
        d->BitmapButton2->click();
    });
}

// One row for each page that exists; page 2 and page 3 have no content.
void OptionsDialogTest::opensOnTheAskedPage_data() {
    QTest::addColumn<int>("page");
    QTest::newRow("0") << 0;
    QTest::newRow("1") << 1;
    QTest::newRow("4") << 4;
}

void OptionsDialogTest::opensOnTheAskedPage() {
    QFETCH(int, page);
    open(page, [&](Tfmoption* d) {
        QCOMPARE(d->currentPage(), page);
        QVERIFY(d->pageWidget(page)->isVisible());
        QCOMPARE(d->pageButton(page)->property("skin").toString(), QStringLiteral("opbtn2"));
        d->closebtn->click();
    });
    // Closed and freed.
    QVERIFY(!m_oc->dialog());
}

// With an empty store: the sound, average line, coordinate line and close-enable boxes are
// checked, the update box and task-close box are not, and both spin boxes show 0.
void OptionsDialogTest::fillsFromTheStoreWithDefaults() {
    open(0, [](Tfmoption* d) {
        QVERIFY(child<QCheckBox>(d, "chksound")->isChecked());
        QVERIFY(child<QCheckBox>(d, "chkpj")->isChecked());
        QVERIFY(child<QCheckBox>(d, "chkzb")->isChecked());
        QVERIFY(!child<QCheckBox>(d, "chkupdate")->isChecked());
        QVERIFY(!child<QCheckBox>(d, "chktaskclose")->isChecked());
        QCOMPARE(child<QSpinBox>(d, "sphour")->value(), 0);
        QCOMPARE(child<QSpinBox>(d, "spmin")->value(), 0);
        QVERIFY(child<QCheckBox>(d, "chkcloseen")->isChecked());
        d->BitmapButton2->click();
    });
    cf::TMyPara& p = m_ctx->settings().para();
    p.SetPara("playsound", "0");
    p.SetPara("showzb", "0");
    p.SetPara("closeupdate", "1");
    p.SetPara("taskclose", "1");
    p.SetPara("closehour", "7");
    p.SetPara("closemin", "x");  // not an integer: 0
    p.SetPara("closeenable", "0");
    open(0, [](Tfmoption* d) {
        QVERIFY(!child<QCheckBox>(d, "chksound")->isChecked());
        // showpj was never set, so its box keeps the checked default.
        QVERIFY(child<QCheckBox>(d, "chkpj")->isChecked());
        QVERIFY(!child<QCheckBox>(d, "chkzb")->isChecked());
        QVERIFY(child<QCheckBox>(d, "chkupdate")->isChecked());
        QVERIFY(child<QCheckBox>(d, "chktaskclose")->isChecked());
        QCOMPARE(child<QSpinBox>(d, "sphour")->value(), 7);
        // "x" reads as 0 rather than leaving the earlier value.
        QCOMPARE(child<QSpinBox>(d, "spmin")->value(), 0);
        QVERIFY(!child<QCheckBox>(d, "chkcloseen")->isChecked());
        d->BitmapButton2->click();
    });
}

// Unrelated keys and a history entry are seeded first. Every earlier line must survive the confirm
// unchanged.
void OptionsDialogTest::confirmWritesExactlyTheKeysItShows() {
    cf::TMyPara& p = m_ctx->settings().para();
    p.SetPara("txdm", "7");
    p.SetPara("hidetip1", "1");
    p.SetPara("somekey", "kept");
    // Gives the history a LastData value, which the history request must carry.
    m_ctx->history().addHis("20260101005", "12345");
    const auto before = lineSet(p);
    QSignalSpy saved(&m_ctx->settings(), &cf::TSettingsStore::saved);
    QSignalSpy history(m_oc, &cf::TOptionsController::historyRequested);
    // Changing nothing and confirming rewrites every option.
    QVERIFY(open(0, [](Tfmoption* d) { d->BitmapButton1->click(); }));
    QCOMPARE(saved.size(), 1);
    QVERIFY(m_dir->exists("soft.dll"));
    const auto after = lineSet(p);
    std::set<std::string> added;
    for (const auto& l : after)
        if (!before.count(l)) added.insert(l.substr(0, l.find('=')));
    QCOMPARE(added, kOptionKeys);
    for (const auto& l : before) QVERIFY2(after.count(l), l.c_str());
    // The count check rules out a changed earlier line: 3 seeded lines plus 8 option lines gives
    // 11.
    QCOMPARE(p.lines().size(), before.size() + kOptionKeys.size());
    // Automatic updates are on: the missing draws are asked for once.
    QCOMPARE(history.size(), 1);
    QCOMPARE(history.at(0).at(0).value<qint32>(), m_ctx->history().LastData);
    QVERIFY(m_ctx->history().LastData != 0);
}

void OptionsDialogTest::confirmAppliesTheChanges() {
    QSignalSpy history(m_oc, &cf::TOptionsController::historyRequested);
    QVERIFY(open(0, [](Tfmoption* d) {
        child<QCheckBox>(d, "chksound")->setChecked(false);
        child<QCheckBox>(d, "chkpj")->setChecked(false);
        child<QCheckBox>(d, "chkupdate")->setChecked(true);
        d->pageButton(1)->click();
        child<QCheckBox>(d, "chktaskclose")->setChecked(true);
        child<QSpinBox>(d, "sphour")->setValue(23);
        child<QSpinBox>(d, "spmin")->setValue(59);
        child<QCheckBox>(d, "chkcloseen")->setChecked(false);
        d->BitmapButton1->click();
    }));
    // showzb was never touched, so it keeps its default of on.
    const cf::TSettingsStore& s = m_ctx->settings();
    QVERIFY(!s.get(keys::playsound));
    QVERIFY(!s.get(keys::showpj));
    QVERIFY(s.get(keys::showzb));
    QVERIFY(s.get(keys::closeupdate));
    QVERIFY(s.get(keys::taskclose));
    QCOMPARE(s.get(keys::closehour), 23);
    QCOMPARE(s.get(keys::closemin), 59);
    QVERIFY(!s.get(keys::closeenable));
    // Saved to disk: a new store reads the same.
    cf::TMyPara reread(m_dir->path());
    QCOMPARE(reread.GetPara("closehour", ""), std::string("23"));
    // Automatic updates off: no history request.
    QCOMPARE(history.size(), 0);
    // Switched on again, the missing draws are asked for at once.
    QVERIFY(open(0, [](Tfmoption* d) {
        // The box closes automatic updates, so unchecking it switches them back on.
        child<QCheckBox>(d, "chkupdate")->setChecked(false);
        d->BitmapButton1->click();
    }));
    QCOMPARE(history.size(), 1);
}

// The three ways the dialog can end without confirming.
void OptionsDialogTest::cancelWritesNothing_data() {
    QTest::addColumn<int>("how");
    QTest::newRow("取 消") << 0;
    QTest::newRow("close button") << 1;
    QTest::newRow("Esc") << 2;
}

void OptionsDialogTest::cancelWritesNothing() {
    QFETCH(int, how);
    m_ctx->settings().para().SetPara("txdm", "7");
    const auto before = m_ctx->settings().para().lines();
    QSignalSpy saved(&m_ctx->settings(), &cf::TSettingsStore::saved);
    QSignalSpy history(m_oc, &cf::TOptionsController::historyRequested);
    const bool ok = open(0, [how](Tfmoption* d) {
        child<QCheckBox>(d, "chksound")->setChecked(false);
        child<QCheckBox>(d, "chkupdate")->setChecked(true);
        child<QSpinBox>(d, "sphour")->setValue(5);
        if (how == 0) d->BitmapButton2->click();
        if (how == 1) d->closebtn->click();
        // Each route changes controls on page 0 first, so the test proves the changes are thrown
        // away.
        if (how == 2) QTest::keyClick(d, Qt::Key_Escape);
    });
    QVERIFY(!ok);
    // The store's lines still equal those from before the dialog opened.
    QCOMPARE(m_ctx->settings().para().lines(), before);
    QCOMPARE(saved.size(), 0);
    QCOMPARE(history.size(), 0);
    // SetPara alone created no file: without a save, soft.dll never appears.
    QVERIFY(!m_dir->exists("soft.dll"));
}

// Stored values outside the ranges are clamped when the dialog fills: 99 becomes 23 and -4 becomes
// 0. setValue clamps the same way, giving 23 and 59, and stepUp at the top stays at 23 instead of
// wrapping. The confirm writes the clamped values.
void OptionsDialogTest::hourAndMinuteLimits() {
    m_ctx->settings().para().SetPara("closehour", "99");
    m_ctx->settings().para().SetPara("closemin", "-4");
    open(1, [](Tfmoption* d) {
        auto* h = child<QSpinBox>(d, "sphour");
        auto* m = child<QSpinBox>(d, "spmin");
        QCOMPARE(h->value(), 23);
        QCOMPARE(m->value(), 0);
        h->setValue(24);
        m->setValue(60);
        QCOMPARE(h->value(), 23);
        QCOMPARE(m->value(), 59);
        h->stepUp();
        QCOMPARE(h->value(), 23);
        d->BitmapButton1->click();
    });
    QCOMPARE(m_ctx->settings().para().GetPara("closehour", ""), std::string("23"));
    QCOMPARE(m_ctx->settings().para().GetPara("closemin", ""), std::string("59"));
}

void OptionsDialogTest::siteLinkOpensTheBrowser() {
    m_ctx->settings().para().SetPara("siteurl", "http://example.invalid/site/");
    open(4, [](Tfmoption* d) {
        // The address comes from the stored siteurl, not from the button's label. The context's
        // recording opener keeps it, so no browser starts.
        child<QPushButton>(d, "Text12")->click();
        d->BitmapButton2->click();
    });
    QCOMPARE(m_ctx->opener.opened, QList<QUrl>{QUrl("http://example.invalid/site/")});
}

// Creates the application and runs every private slot. The moc include is needed because the
// Q_OBJECT class is declared in this .cpp file.
QTEST_MAIN(OptionsDialogTest)
#include "OptionsDialogTest.moc"
