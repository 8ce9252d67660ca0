// The number filter window: opening from the tray and from its button, the
// layout by star count and mode, generation, copy and the view of the trend.

#include "filter/ui/FilterController.h"
#include "filter/ui/FilterWindow.h"
#include "selection/ClientFixture.h"
#include "shell/dialogs/ui/Skin.h"
#include "app/ui/Application.h"
#include "trend/ui/TrendWindow.h"

#include <QCheckBox>
#include <QClipboard>
#include <QDir>
#include <QGuiApplication>
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QStyleOptionViewItem>
#include <QTest>
#include <QToolButton>

using cf::Tfmsh;
using cf::test::ClientFixture;

namespace {

// Exercises the number filter window through the feature controller found under the fixture's main
// window, mostly with real mouse clicks so that the widgets' own signal paths run. check() marks
// each row of a digit list exactly when its text occurs in the given digits, and checked() reads
// the ticked rows back as one string in row order. Each test gets a fresh fixture, and init()
// turns any reported error into a test failure. The window is created on the first request and
// must survive being closed.
void check(QListWidget* list, const QString& digits) {
    for (int i = 0; i < list->count(); ++i)
        list->item(i)->setCheckState(digits.contains(list->item(i)->text()) ? Qt::Checked : Qt::Unchecked);
}

QString checked(QListWidget* list) {
    QString out;
    for (int i = 0; i < list->count(); ++i)
        if (list->item(i)->checkState() == Qt::Checked) out += list->item(i)->text();
    return out;
}

}  // namespace

class FilterWindowTest : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void opensOnceFromTrayAndButton();
    void layoutFollowsStarsAndMode();
    void checkListsTickOncePerClick();
    void generatesFromTheControls();
    void copyAndViewTrend();
    void screenshot();

private:
    ClientFixture& f() { return *m_f; }
    // Looked up by type on each call, so it always refers to the current fixture's controller.
    cf::TFilterController* filter() { return f().w->features()->findChild<cf::TFilterController*>(); }
    // Emitting the main window's request is the tray path; open() returns whatever window the
    // controller then holds.
    Tfmsh* open() {
        emit f().w->filterRequested();
        return filter()->window();
    }
    void click(QAbstractButton* b) { QTest::mouseClick(b, Qt::LeftButton); }
    // rbws is indexed from two stars: n = 2 picks rbws[0] and n = 5 picks rbws[3].
    void clickStars(Tfmsh* w, int n) { click(w->rbws[std::size_t(n - 2)]); }
    std::unique_ptr<ClientFixture> m_f;
};

void FilterWindowTest::init() {
    cf::setErrorReporter([](const QString& t) { QFAIL(qPrintable(t)); });
    m_f = std::make_unique<ClientFixture>();
    f().w->show();
    QVERIFY(QTest::qWaitForWindowExposed(f().w.get()));
}

void FilterWindowTest::cleanup() {
    m_f.reset();
    // Cleared only after the fixture is destroyed, so errors raised during teardown still fail the
    // test.
    cf::setErrorReporter({});
}

void FilterWindowTest::opensOnceFromTrayAndButton() {
    // No window exists before the first request.
    QVERIFY(!filter()->window());
    // The button sits right of the window tool bar's buttons.
    QToolButton* button = filter()->barButton();
    auto* next = f().w->findChild<QToolButton*>(QStringLiteral("btnnext"));
    QCOMPARE(button->parentWidget(), next->parentWidget());
    QVERIFY(button->x() > next->x());
    QCOMPARE(button->toolTip(), QStringLiteral("号码过滤"));

    Tfmsh* w = open();
    QVERIFY(w);
    QVERIFY(w->isVisible());
    QVERIFY(w->isWindow());
    QCOMPARE(w->parent(), nullptr);
    // The expected size is 696 by 592, centred on the main window to within 2 pixels.
    QCOMPARE(w->size(), QSize(696, 592));
    QVERIFY((w->geometry().center() - f().w->geometry().center()).manhattanLength() <= 2);
    QCOMPARE(w->windowTitle(), QStringLiteral("乘风趋势 - 号码过滤"));

    // Closing only hides it; its state stays for the next opening.
    check(w->lbsel[0], QStringLiteral("5"));
    click(w->Button1);
    w->close();
    QVERIFY(!w->isVisible());
    // Minimised before reopening from the button, which must bring it back in its normal state.
    w->showMinimized();
    click(button);
    QCOMPARE(filter()->window(), w);
    QVERIFY(w->isVisible());
    QVERIFY(!(w->windowState() & Qt::WindowMinimized));
    QCOMPARE(checked(w->lbsel[0]), QStringLiteral("5"));
    QCOMPARE(w->txtcount->text(), QStringLiteral("生成【19】注"));
}

void FilterWindowTest::layoutFollowsStarsAndMode() {
    Tfmsh* w = open();
    QCOMPARE(w->iwsindex, 2);
    QCOMPARE(w->iselindex, 0);
    // Defaults: two stars and group mode, with the span and sum radio buttons at the choice that
    // excludes.
    QVERIFY(w->rbws[0]->isChecked() && w->RadioButton4->isChecked() && w->rbkd->isChecked() && w->rbhz->isChecked());
    QCOMPARE(w->txt1->text(), QStringLiteral("胆码"));
    for (int i = 1; i < 5; ++i) QVERIFY(!w->columns[std::size_t(i)]->isVisible());
    // Sum boxes run from 0 to 45; at two stars only 0..18 show, because 9 + 9 is the largest sum.
    for (int s = 0; s <= 45; ++s) QCOMPARE(w->hz[std::size_t(s)]->isVisible(), s <= 18);
    // Kept so it can be compared after switching back to group mode.
    const int killAtColumn2 = w->laydel->x();
    QVERIFY(killAtColumn2 > w->columns[0]->geometry().right());

    click(w->RadioButton5);  // 直选
    QCOMPARE(w->iselindex, 1);
    QCOMPARE(w->txt1->text(), QStringLiteral("第一位"));
    for (int n = 2; n <= 5; ++n) {
        clickStars(w, n);
        QCOMPARE(w->iwsindex, n);
        // Lets the layout apply before visibility and positions are read.
        QCoreApplication::processEvents();
        for (int i = 0; i < 5; ++i) QCOMPARE(w->columns[std::size_t(i)]->isVisible(), i < n);
        // The kill column takes the place of the first hidden column.
        QVERIFY(w->laydel->x() > w->columns[std::size_t(n - 1)]->geometry().right());
        // For n stars, sum boxes up to 9n show: n = 3 shows 0..27 and n = 5 shows all 46.
        for (int s = 0; s <= 45; ++s) QCOMPARE(w->hz[std::size_t(s)]->isVisible(), s <= 9 * n);
    }
    click(w->RadioButton4);  // 组选
    QCoreApplication::processEvents();
    // Still at five stars: group mode uses one column, and the kill column returns to its two-star
    // position.
    for (int i = 1; i < 5; ++i) QVERIFY(!w->columns[std::size_t(i)]->isVisible());
    QCOMPARE(w->laydel->x(), killAtColumn2);
    // Back to its own width once fewer columns and sums need less room.
    QVERIFY(w->width() > 696);
    clickStars(w, 2);
    QCoreApplication::processEvents();
    QCOMPARE(w->width(), 696);
}

void FilterWindowTest::checkListsTickOncePerClick() {
    // A click on the box itself and a click beside it on the row each flip
    // the row's check exactly once, in every list.
    Tfmsh* w = open();
    click(w->RadioButton5);
    clickStars(w, 5);
    QCoreApplication::processEvents();
    // The position lists plus the kill list; row 3 of each is clicked.
    std::vector<QListWidget*> lists(w->lbsel.begin(), w->lbsel.end());
    lists.push_back(w->lbdel);
    for (QListWidget* list : lists) {
        QListWidgetItem* item = list->item(3);
        const QRect row = list->visualItemRect(item);
        QStyleOptionViewItem opt;
        opt.initFrom(list);
        opt.rect = row;
        opt.features = QStyleOptionViewItem::HasCheckIndicator | QStyleOptionViewItem::HasDisplay;
        // The indicator rectangle comes from the list's own style, so the click lands on the box
        // whatever style is in use.
        const QRect box = list->style()->subElementRect(QStyle::SE_ItemViewItemCheckIndicator, &opt, list);
        // The second point is 4 px inside the row's right edge, away from the box.
        for (const QPoint at : {box.center(), QPoint(row.right() - 4, row.center().y())}) {
            const Qt::CheckState before = item->checkState();
            QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, at);
            // A click must flip the state and a second click must restore it; a click that toggled
            // twice or not at all fails here.
            QVERIFY2(item->checkState() != before, qPrintable(list->objectName()));
            QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, at);
            QCOMPARE(item->checkState(), before);
        }
    }
}

void FilterWindowTest::generatesFromTheControls() {
    Tfmsh* w = open();
    auto generate = [&] {
        click(w->Button1);
        return w->mmh->toPlainText();
    };
    check(w->lbsel[0], QStringLiteral("5"));
    QCOMPARE(generate(), QStringLiteral("05 15 25 35 45 50 51 52 53 54 55 56 57 58 59 65 75 85 95"));
    QCOMPARE(w->txtcount->text(), QStringLiteral("生成【19】注"));
    check(w->lbdel, QStringLiteral("0"));
    QCOMPARE(w->txtcount->text(), QStringLiteral("生成【19】注"));  // until generated again
    generate();
    // Killing 0 removes 05 and 50 from the 19 numbers, leaving 17.
    QCOMPARE(w->txtcount->text(), QStringLiteral("生成【17】注"));
    // The kill list is cleared so it does not affect the direct-mode steps below.
    check(w->lbdel, QString());

    // Direct: one column per position; columns beyond n do not count.
    click(w->RadioButton5);
    check(w->lbsel[0], QStringLiteral("12"));
    check(w->lbsel[1], QStringLiteral("3"));
    check(w->lbsel[2], QStringLiteral("7"));
    // Positions {1,2} and {3} give 13 and 23; the 7 in position 3 is ignored at two stars.
    QCOMPARE(generate(), QStringLiteral("13 23"));
    clickStars(w, 3);
    check(w->lbsel[2], QString());
    // At three stars an empty third position yields no numbers and a zero count.
    QCOMPARE(generate(), QString());
    QCOMPARE(w->txtcount->text(), QStringLiteral("生成【0】注"));

    // "全" and "清" of every column, 4 and 5 included.
    for (const char* name : {"Text2", "txtq2", "txtq3", "txtq4", "txtq5", "Text5"})
        click(w->findChild<QToolButton*>(QString::fromLatin1(name)));
    for (QListWidget* l : w->lbsel) QCOMPARE(checked(l), QStringLiteral("0123456789"));
    QCOMPARE(checked(w->lbdel), QStringLiteral("0123456789"));
    for (const char* name : {"Text3", "txtc2", "txtc3", "txtc4", "txtc5", "Text6"})
        click(w->findChild<QToolButton*>(QString::fromLatin1(name)));
    for (QListWidget* l : w->lbsel) QCOMPARE(checked(l), QString());
    QCOMPARE(checked(w->lbdel), QString());

    // Spans: "包含" 0 with every banker digit: the ten triples.
    click(w->RadioButton4);
    check(w->lbsel[0], QStringLiteral("0123456789"));
    click(w->RadioButton2);
    w->kd[0]->setChecked(true);
    // RadioButton2 switches spans to include. With only span 0 ticked, the three-star group of all
    // digits keeps the ten triples.
    QCOMPARE(generate(), QStringLiteral("000 111 222 333 444 555 666 777 888 999"));
    click(w->findChild<QToolButton*>(QStringLiteral("Text7")));
    for (QCheckBox* b : w->kd) QVERIFY(b->isChecked());
    click(w->findChild<QToolButton*>(QStringLiteral("Text8")));
    for (QCheckBox* b : w->kd) QVERIFY(!b->isChecked());
    // Back to exclude with no span ticked, so spans stop filtering.
    click(w->rbkd);

    // Sums: a hidden box still counts, and "清" clears it too.
    w->hz[20]->setChecked(true);
    clickStars(w, 2);
    // Ticked at three stars, then hidden at two, where no sum can reach 20.
    QVERIFY(w->hz[20]->isHidden() && w->hz[20]->isChecked());
    click(w->rbhzin);
    // Include mode with only the hidden 20 ticked lets nothing through.
    QCOMPARE(generate(), QString());
    w->hz[0]->setChecked(true);
    QCOMPARE(generate(), QStringLiteral("00"));
    // The sum clear button also unticks the hidden box.
    click(w->findChild<QToolButton*>(QStringLiteral("Text1")));
    for (QCheckBox* b : w->hz) QVERIFY(!b->isChecked());
    click(w->rbhz);
    w->hz[0]->setChecked(true);
    w->hz[18]->setChecked(true);
    generate();
    // Excluding sums 0 and 18 drops 00 and 99 from the 100 pairs.
    QCOMPARE(w->txtcount->text(), QStringLiteral("生成【98】注"));
}

void FilterWindowTest::copyAndViewTrend() {
    Tfmsh* w = open();
    clickStars(w, 4);
    check(w->lbsel[0], QStringLiteral("0123456789"));
    click(w->Button1);
    // Four stars with all ten digits gives 10^4 numbers.
    QCOMPARE(w->txtcount->text(), QStringLiteral("生成【10000】注"));
    // Spaces and a newline are added by hand around the text. The copy is expected trimmed: 10000
    // four-digit numbers and 9999 separators make 10000 × 5 − 1 characters.
    w->mmh->setPlainText(QStringLiteral("  ") + w->mmh->toPlainText() + QStringLiteral("\n"));
    // Cleared so the tip check below sees only the copy's message.
    f().clearTip();
    click(w->Button2);
    const QString copied = QGuiApplication::clipboard()->text();
    QCOMPARE(copied.size(), 10000 * 5 - 1);
    QVERIFY(copied.startsWith(QStringLiteral("0000 0001")));
    QCOMPARE(f().tipText(), QStringLiteral("复制成功！"));

    // "查看趋势": an own-pick query of the main window's 4-star panel, on its way.
    click(w->Button3);
    // The first trend window is expected to hold the query with 4 stars, iway 2 and all 10000
    // numbers.
    cf::TfrmMain2* t = f().windows()->SLWin[0];
    QCOMPARE(t->PagePara.iws, 4);
    QCOMPARE(t->PagePara.iway, 2);
    QCOMPARE(t->PagePara.data.size(), std::size_t(10000));
    QVERIFY(t->windowTitle().startsWith(QStringLiteral("四星 后四 号码： 0000 0001")));
    QCOMPARE(f().panels()->GetStarCount(), 4);
    QCOMPARE(f().panels()->txttip->text(), QStringLiteral("四星选择了【10000】注"));

    // An empty list: copied as empty, the trend query says there is nothing.
    check(w->lbsel[0], QString());
    click(w->Button1);
    click(w->Button2);
    QCOMPARE(QGuiApplication::clipboard()->text(), QString());
    click(w->Button3);
    QCOMPARE(f().tipText(), QStringLiteral("没有选择号码！"));
    // With nothing selected, the existing trend window keeps its 10000 numbers.
    QCOMPARE(t->PagePara.data.size(), std::size_t(10000));
}

// With CF_SCREENSHOT_DIR set, the window with a result is written there.
void FilterWindowTest::screenshot() {
    Tfmsh* w = open();
    clickStars(w, 3);
    click(w->RadioButton5);
    check(w->lbsel[0], QStringLiteral("135"));
    check(w->lbsel[1], QStringLiteral("0246"));
    check(w->lbsel[2], QStringLiteral("789"));
    check(w->lbdel, QStringLiteral("4"));
    w->kd[0]->setChecked(true);
    w->hz[10]->setChecked(true);
    click(w->Button1);
    QCoreApplication::processEvents();
    const QString dir = qEnvironmentVariable("CF_SCREENSHOT_DIR");
    // The file is written only when the variable is set; the count check runs either way.
    if (!dir.isEmpty()) QVERIFY(w->grab().save(QDir(dir).filePath(QStringLiteral("filter.png"))));
    // 3 x 3 x 3 after the kill digit, less 137, 197 and 307 (sum 10).
    QCOMPARE(w->txtcount->text(), QStringLiteral("生成【24】注"));
}

int main(int argc, char** argv) {
    cf::TApplication app(argc, argv);
    // Closing a test window must not quit the application in the middle of a run.
    QApplication::setQuitOnLastWindowClosed(false);
    cf::applySkin(app);
    FilterWindowTest t;
    return QTest::qExec(&t, argc, argv);
}

#include "FilterWindowTest.moc"
