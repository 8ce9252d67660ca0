// The selection panels and the queries inside the real main window.

#include "ClientFixture.h"
#include "selection/NumberLists.h"
#include "selection/ui/PickPanel.h"
#include "shell/dialogs/ui/Skin.h"
#include "app/ui/Application.h"
#include "trend/ui/StatsListView.h"
#include "trend/ui/TrendWindow.h"

#include <QCheckBox>
#include <QClipboard>
#include <QDir>
#include <QGuiApplication>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextLayout>
#include <QTest>
#include <QToolButton>

using cf::TDigitRow;
using cf::TfrmMain2;
using cf::TPickMode;
using cf::TPickPanel;
using cf::test::ClientFixture;

namespace {

using Strings = std::vector<std::string>;

// Joins the row labels with single spaces, so one comparison checks the number of rows, their
// order and their texts together.
QString labelsOf(const TPickPanel* p) {
    QStringList out;
    for (int i = 0; i < p->rowCount(); ++i) out << p->row(i)->label();
    return out.join(QLatin1Char(' '));
}

}  // namespace

// Every slot gets a fresh fixture from init(), which cleanup() drops, so no window, digit or login
// state carries over to the next slot.
class SelectionPanelsTest : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void startState();
    void playTypesAndModesLayTheColumnOut();
    void wayBoxesActAsARadioGroup();
    void quickTextsAndClipboard();
    void ownPickPaste();
    void queriesFillTheTargetWindow();
    void failedQueriesOpenNothing();
    void notLoggedIn();
    void filterHandOff();
    void screenshots();

private:
    // Valid only between init() and cleanup(), while m_f holds a fixture.
    ClientFixture& f() { return *m_f; }
    TPickPanel* panel(int n) { return f().panels()->panel(n); }
    void click(QAbstractButton* b) { QTest::mouseClick(b, Qt::LeftButton); }
    std::unique_ptr<ClientFixture> m_f;
};

// The reporter is set before the fixture is built, so an error during start-up also fails the
// slot. Waiting for the window to be exposed gives the widgets real geometry. Clearing the tip
// keeps start-up text out of the tip checks.
void SelectionPanelsTest::init() {
    cf::setErrorReporter([](const QString& t) { QFAIL(qPrintable(t)); });
    m_f = std::make_unique<ClientFixture>();
    f().w->show();
    QVERIFY(QTest::qWaitForWindowExposed(f().w.get()));
    f().clearTip();
}

// The fixture goes first, so an error reported while the windows close still reaches the failing
// reporter.
void SelectionPanelsTest::cleanup() {
    m_f.reset();
    cf::setErrorReporter({});
}

// Start state: only the one-star panel is shown, at way index 5 (its fifth toggle, 个位). Each other
// panel starts in direct mode with its default way and no digits.
void SelectionPanelsTest::startState() {
    cf::TSelectionPanels* s = f().panels();
    QVERIFY(s->rbw[0]->isChecked());
    QCOMPARE(s->GetStarCount(), 1);
    QCOMPARE(s->GetWayIndex(), 5);
    for (int n = 1; n <= 5; ++n) QCOMPARE(panel(n)->isVisible(), n == 1);
    QVERIFY(panel(1)->btnsel[4]->isChecked());
    QCOMPARE(labelsOf(panel(1)), QStringLiteral("个位："));
    QVERIFY(panel(2)->pc[1]->isChecked() && !panel(2)->pc[0]->isChecked());
    QCOMPARE(labelsOf(panel(2)), QStringLiteral("十位： 个位："));
    QVERIFY(panel(3)->pc[2]->isChecked());
    QCOMPARE(labelsOf(panel(3)), QStringLiteral("百位： 十位： 个位："));
    QVERIFY(panel(4)->pc[1]->isChecked());
    QCOMPARE(labelsOf(panel(4)), QStringLiteral("千位： 百位： 十位： 个位："));
    QCOMPARE(labelsOf(panel(5)), QStringLiteral("万位： 千位： 百位： 十位： 个位："));
    for (int n = 2; n <= 5; ++n) {
        QCOMPARE(panel(n)->mode(), TPickMode::Direct);
        QVERIFY(panel(n)->memo->toPlainText().isEmpty());
    }
    for (int n = 1; n <= 5; ++n)
        for (int i = 0; i < n; ++i) QCOMPARE(panel(n)->row(i)->digits(true), QString());
    // The row toggles: ten, captioned 0 to 9, each 3 pixels into the one before.
    TDigitRow* r = panel(1)->row(0);
    for (int d = 0; d < 10; ++d) QCOMPARE(r->buttons[std::size_t(d)]->text(), QString::number(d));
    // The next toggle's left edge minus one past the previous toggle's right edge is -3: the
    // toggles overlap by 3 pixels.
    QCOMPARE(r->buttons[1]->x() - r->buttons[0]->geometry().right() - 1, -3);
    QVERIFY(f().w->findChild<QToolButton*>(QStringLiteral("btnq7")));
}

// For each play type and mode, checks the panel's height and where the tabs sit below it. The tabs
// start at least 10 pixels under the panel and end 9 pixels above their parent's bottom.
void SelectionPanelsTest::playTypesAndModesLayTheColumnOut() {
    QTabWidget* tvgl = f().w->tabs();
    QWidget* region = f().w->region(cf::IClientContext::Region::Selection);
    // Digits are set on panels that will be shown and hidden, so that the end of the slot can show
    // that switching cleared nothing.
    panel(3)->row(0)->setDigits(QStringLiteral("12"));
    panel(4)->memo->setPlainText(QStringLiteral("1234"));
    struct Case {
        int stars;
        TPickMode mode;
        int height;
    };
    const Case cases[] = {{1, TPickMode::Direct, 107}, {2, TPickMode::Direct, 174}, {2, TPickMode::Group, 115},
                          {3, TPickMode::Own, 228},    {3, TPickMode::Group, 115},  {4, TPickMode::Direct, 274},
                          {5, TPickMode::Direct, 317}, {5, TPickMode::Own, 317},    {4, TPickMode::Group, 115}};
    for (const Case& c : cases) {
        f().panels()->setStarCount(c.stars);
        panel(c.stars)->setMode(c.mode);
        f().settle();
        const QString what = QStringLiteral("%1 stars, mode %2").arg(c.stars).arg(int(c.mode));
        QVERIFY2(panel(c.stars)->isVisible(), qPrintable(what));
        QCOMPARE(panel(c.stars)->height(), c.height);
        // The tabs take the column under the panel, down to its margin.
        const int panelBottom = panel(c.stars)->mapTo(f().w.get(), QPoint(0, c.height)).y();
        const QRect tabs(tvgl->mapTo(f().w.get(), QPoint(0, 0)), tvgl->size());
        QVERIFY2(tabs.top() >= panelBottom + 10, qPrintable(what));
        QVERIFY2(region->geometry().bottom() < tvgl->geometry().top(), qPrintable(what));
        QCOMPARE(tvgl->geometry().bottom(), tvgl->parentWidget()->height() - 9);
        QCOMPARE(tvgl->isTabVisible(3), c.stars > 1);
        // The sum list holds one item per possible sum, from 0 to 9 times the stars. For 2 stars
        // that is 0 to 18, which is 19 items.
        if (c.stars > 1) QCOMPARE(f().tabs()->lvhz->topLevelItemCount(), 9 * c.stars + 1);
        // Group mode shows the first row only; own pick the list only.
        TPickPanel* p = panel(c.stars);
        if (c.stars > 1) {
            QCOMPARE(p->row(0)->isVisible(), c.mode != TPickMode::Own);
            QCOMPARE(p->row(1)->isVisible(), c.mode == TPickMode::Direct);
            QCOMPARE(p->memo->isVisible(), c.mode == TPickMode::Own);
            QCOMPARE(p->btnpaste->isVisible(), c.mode == TPickMode::Own);
        }
    }
    // Nothing was cleared on the way.
    QCOMPARE(panel(3)->row(0)->digits(true), QStringLiteral("12"));
    QCOMPARE(panel(4)->memo->toPlainText(), QStringLiteral("1234"));
    // The sum list is rebuilt for the star count.
    f().panels()->setStarCount(2);
    // With 2 stars item 18 is the largest sum, and the span list holds the spans 0 to 9.
    QCOMPARE(f().tabs()->lvhz->topLevelItem(18)->text(0), QStringLiteral("和值18"));
    QCOMPARE(f().tabs()->lvkd->topLevelItemCount(), 10);
}

void SelectionPanelsTest::wayBoxesActAsARadioGroup() {
    f().panels()->setStarCount(2);
    TPickPanel* p = panel(2);
    // Clicking the box that is already checked leaves it checked, as in a radio group.
    click(p->pc[1]);  // the checked "后二"
    QVERIFY(p->pc[1]->isChecked());
    QCOMPARE(labelsOf(p), QStringLiteral("十位： 个位："));
    click(p->pc[0]);  // "前二"
    QVERIFY(p->pc[0]->isChecked() && !p->pc[1]->isChecked());
    QCOMPARE(labelsOf(p), QStringLiteral("万位： 千位："));
    QCOMPARE(f().panels()->GetWayIndex(), 1);

    // Group mode shows "选号：" and gives the position back afterwards,
    // also when the way changed meanwhile.
    f().panels()->setStarCount(3);
    TPickPanel* p3 = panel(3);
    // modeTexts[1] switches to group mode. The single row is then labelled "选号：", and going back
    // to direct restores the position labels.
    click(p3->modeTexts[1]);
    QCOMPARE(p3->row(0)->label(), QStringLiteral("选号："));
    click(p3->modeTexts[0]);
    QCOMPARE(p3->row(0)->label(), QStringLiteral("百位："));
    click(p3->modeTexts[1]);
    // The way is changed while in group mode. After leaving group through own pick, the labels
    // follow the new way 中三, not the old one.
    click(p3->pc[1]);  // "中"
    QCOMPARE(p3->row(0)->label(), QStringLiteral("选号："));
    QCOMPARE(f().panels()->GetWayIndex(), 2);
    click(p3->modeTexts[2]);
    click(p3->modeTexts[0]);
    QCOMPARE(labelsOf(p3), QStringLiteral("千位： 百位： 十位："));

    // The position toggles of one star: one pressed, the label follows.
    f().panels()->setStarCount(1);
    TPickPanel* p1 = panel(1);
    // The one-star position toggles work like radios too: pressing the second one selects way 2
    // (千位), and pressing it again does not release it.
    click(p1->btnsel[1]);
    QCOMPARE(f().panels()->GetWayIndex(), 2);
    QCOMPARE(p1->row(0)->label(), QStringLiteral("千位："));
    click(p1->btnsel[1]);
    QVERIFY(p1->btnsel[1]->isChecked());
    QCOMPARE(int(std::count_if(p1->btnsel.begin(), p1->btnsel.end(), [](QToolButton* b) { return b->isChecked(); })),
             1);
}

void SelectionPanelsTest::quickTextsAndClipboard() {
    TDigitRow* r = panel(1)->row(0);
    r->setDigits(QStringLiteral("09"));
    // "反" presses exactly the digits that were released. digits(true) then lists the pressed
    // digits and digits(false) the released ones.
    click(r->quick(QStringLiteral("反")));
    QCOMPARE(r->digits(true), QStringLiteral("12345678"));
    QCOMPARE(r->digits(false), QStringLiteral("09"));
    const std::pair<const char*, const char*> texts[] = {{"大", "56789"}, {"小", "01234"},      {"单", "13579"},
                                                         {"双", "02468"}, {"全", "0123456789"}, {"清", ""}};
    for (const auto& [caption, digits] : texts) {
        click(r->quick(QString::fromUtf8(caption)));
        QCOMPARE(r->digits(true), QString::fromLatin1(digits));
    }
    // The second panel's row has no "反" button, so quick() returns null.
    QVERIFY(!panel(2)->row(0)->quick(QStringLiteral("反")));

    QClipboard* clip = QGuiApplication::clipboard();
    struct Case {
        const char* clip;
        const char* pressed;  // after the paste, starting from "9"
        const char* tip;
    };
    const Case cases[] = {
        {"1,2,3,4,5", "12345", ""},
        {"12345", "12345", ""},
        {"0123456789", "0123456789", ""},
        {"12345678901", "0123456789", ""},
        {"9876543210", "9", "粘贴板数据格式不正确！"},
        {"12a", "9", "粘贴板数据格式不正确！"},
        {"   ", "9", "粘贴板中没有可用数据"},
    };
    // Each paste starts from "9" with a clear tip. A good text presses only the digits that occur
    // in it, so "12345678901" presses all ten. A bad text keeps "9" and shows the matching tip.
    for (const Case& c : cases) {
        r->setDigits(QStringLiteral("9"));
        f().clearTip();
        clip->setText(QString::fromUtf8(c.clip));
        click(r->quick(QStringLiteral("粘")));
        QCOMPARE(r->digits(true), QString::fromLatin1(c.pressed));
        QCOMPARE(f().tipText(), QString::fromUtf8(c.tip));
    }
    QCOMPARE(r->quick(QStringLiteral("粘"))->toolTip(), QStringLiteral("粘贴号码格式如\"12345\"或\"1,2,3,4,5\""));
}

void SelectionPanelsTest::ownPickPaste() {
    f().panels()->setStarCount(3);
    TPickPanel* p = panel(3);
    p->setMode(TPickMode::Own);
    QClipboard* clip = QGuiApplication::clipboard();
    // "78" and "9012" have the wrong length. "12\n3" stays one four-character token, because line
    // breaks do not separate. So only 123, 456 and 345 remain.
    clip->setText(QStringLiteral("123,456 78 9012,,345 12\n3"));
    click(p->btnpaste);
    QCOMPARE(p->memo->toPlainText(), QStringLiteral("123 456 345"));
    // A text with no valid number empties the list and shows no tip.
    clip->setText(QStringLiteral("nothing"));
    click(p->btnpaste);
    QCOMPARE(p->memo->toPlainText(), QString());
    QCOMPARE(f().tipText(), QString());

    // 100000 numbers go in whole (the time it takes is measured in bench/).
    std::string all;
    // Every five-digit number, each followed by a comma.
    for (const std::string& s : cf::ExpandGroup(5, "0123456789")) all += s + ",";
    f().panels()->setStarCount(5);
    panel(5)->setMode(TPickMode::Own);
    clip->setText(QString::fromStdString(all));
    click(panel(5)->btnpaste);
    // 100000 numbers of 5 characters, joined by 99999 spaces, make 599999 characters.
    QCOMPARE(panel(5)->memo->toPlainText().size(), 599999);
    // Shown as the short list is: full lines of numbers, whatever block
    // they sit in; the query reads them all, in order.
    QPlainTextEdit* memo = panel(5)->memo;
    // Lets the text layout run, so the line counts below are those of the laid-out text.
    QCoreApplication::processEvents();
    const QTextBlock first = memo->document()->firstBlock();
    QVERIFY(first.next().isValid());
    const QTextLayout* layout = first.layout();
    QVERIFY(layout->lineCount() > 1);
    auto numbersOn = [&](int i) {
        const QTextLine line = layout->lineAt(i);
        return first.text().mid(line.textStart(), line.textLength()).split(QLatin1Char(' '), Qt::SkipEmptyParts).size();
    };
    // Every line of the first block holds as many numbers as its first line, so lines break only
    // between numbers.
    for (int i = 0; i < layout->lineCount(); ++i) QCOMPARE(numbersOn(i), numbersOn(0));
    // OwnPickText reads all the blocks in order, so the block boundaries lose no number and split
    // none.
    QCOMPARE(cf::ParseOwnPick(5, cf::OwnPickText(memo).toStdString()), cf::ExpandGroup(5, "0123456789"));
    // A line break typed by hand still does not separate, as in a short
    // list: typed into a number, the number is no longer one.
    QTextCursor cursor(memo->document());
    // Breaks the second block two characters in. The token across the break reads as one too-long
    // token, so exactly one number is lost.
    cursor.setPosition(first.next().position() + 2);
    cursor.insertBlock();
    const std::vector<std::string> read = cf::ParseOwnPick(5, cf::OwnPickText(memo).toStdString());
    QCOMPARE(read.size(), std::size_t(100000 - 1));
    if (const QString shots = qEnvironmentVariable("CF_SCREENSHOT_DIR"); !shots.isEmpty())
        memo->grab().save(shots + QStringLiteral("/own-pick-100000.png"));
}

// Windows are created on demand. "查询趋势" fills window 1 (Tag 1) and "添加窗口" adds a new one. The
// manager's active window follows whichever was filled last.
void SelectionPanelsTest::queriesFillTheTargetWindow() {
    cf::TTrendWindowManager* m = f().windows();
    QVERIFY(m->SLWin.empty());  // no window at start

    // 2 stars direct, 后二, rows 1 2 and 3: "查询趋势" opens window 1.
    f().panels()->setStarCount(2);
    TPickPanel* p = panel(2);
    p->row(0)->setDigits(QStringLiteral("21"));
    p->row(1)->setDigits(QStringLiteral("3"));
    click(p->btnse);
    QCOMPARE(int(m->SLWin.size()), 1);
    TfrmMain2* start = m->SLWin[0];
    QCOMPARE(start->Tag, 1);
    QCOMPARE(start->PagePara.data, (Strings{"13", "23"}));
    QCOMPARE(start->PagePara.iws, 2);
    QCOMPARE(start->PagePara.iway, 2);
    QCOMPARE(start->windowTitle(), QStringLiteral("二星 后二 号码： 13 23"));
    QCOMPARE(start->title(), QStringLiteral("二星 后二 号码： 13 23"));
    QCOMPARE(f().panels()->txttip->text(), QStringLiteral("二星选择了【2】注"));
    QVERIFY(p->btnse->isEnabled());
    QCOMPARE(m->iActiveWin, start->Tag);
    QCOMPARE(f().tabs()->lbyl->topLevelItemCount(), 100);

    // "添加窗口" opens a new one; "查询趋势" keeps going to the first.
    p->setMode(TPickMode::Group);
    p->row(0)->setDigits(QStringLiteral("5"));
    click(p->btnadd);
    QCOMPARE(int(m->SLWin.size()), 2);
    TfrmMain2* second = m->SLWin[1];
    // Group on the digit 5 gives 10^2 - 9^2 = 19 numbers, starting at "05".
    QCOMPARE(second->PagePara.data.size(), std::size_t(19));
    QCOMPARE(second->PagePara.data.front(), std::string("05"));
    QCOMPARE(m->iActiveWin, second->Tag);
    QVERIFY(p->btnadd->isEnabled());
    // The hidden first window is shown again and refilled. The duplicate "01 01" is kept, so the
    // count is 2.
    start->hide();
    p->setMode(TPickMode::Own);
    p->memo->setPlainText(QStringLiteral("01 01"));
    click(p->btnse);
    QCOMPARE(int(m->SLWin.size()), 2);
    QVERIFY(start->isVisible());
    QCOMPARE(start->PagePara.data, (Strings{"01", "01"}));
    QCOMPARE(f().panels()->txttip->text(), QStringLiteral("二星选择了【2】注"));

    // One star: the digits as one entry, at the pressed position.
    f().panels()->setStarCount(1);
    // Position 百位. The digits "73" become the single sorted entry "37", and the count is the 2
    // digits.
    click(panel(1)->btnsel[2]);
    panel(1)->row(0)->setDigits(QStringLiteral("73"));
    click(panel(1)->btnse);
    QCOMPARE(start->PagePara.data, (Strings{"37"}));
    QCOMPARE(start->windowTitle(), QStringLiteral("一星 百位 号码： 37"));
    QCOMPARE(f().panels()->txttip->text(), QStringLiteral("一星选择了【2】注"));

    // 5 stars group of every digit: 100000 numbers, the caption shows 51.
    f().panels()->setStarCount(5);
    panel(5)->setMode(TPickMode::Group);
    panel(5)->row(0)->setDigits(QStringLiteral("0123456789"));
    // 100000 numbers go to the window. The title stops after the first 51, at 00050.
    click(panel(5)->btnse);
    QCOMPARE(start->PagePara.data.size(), std::size_t(100000));
    QCOMPARE(f().panels()->txttip->text(), QStringLiteral("五星选择了【100000】注"));
    QVERIFY(start->windowTitle().endsWith(QStringLiteral(" 00049 00050")));
    QCOMPARE(start->windowTitle().count(QLatin1Char(' ')), 1 + 51);  // "五星 " and one per number
}

// Each failing query leaves its reason in the tip, opens no window and leaves "添加窗口" enabled.
// "1|2|" leaves the third of three rows empty.
void SelectionPanelsTest::failedQueriesOpenNothing() {
    cf::TTrendWindowManager* m = f().windows();
    struct Case {
        int stars;
        TPickMode mode;
        const char* rows;  // digits of each row, separated by '|'
        const char* tip;
    };
    const Case cases[] = {
        {1, TPickMode::Direct, "", "没有选择号码！"},
        {3, TPickMode::Direct, "1|2|", "号码选择不完整！"},
        {2, TPickMode::Group, "", "没有选择号码！"},
        {4, TPickMode::Own, "", "没有选择号码！"},
    };
    for (const Case& c : cases) {
        f().panels()->setStarCount(c.stars);
        TPickPanel* p = panel(c.stars);
        p->setMode(c.mode);
        const QStringList rows = QString::fromLatin1(c.rows).split(QLatin1Char('|'));
        for (int i = 0; i < p->rowCount(); ++i) p->row(i)->setDigits(i < rows.size() ? rows[i] : QString());
        // On the four-star own pick, "12345 abcd" holds no valid four-digit number. The one-star
        // panel has no memo, hence the check.
        if (p->memo) p->memo->setPlainText(QStringLiteral("12345 abcd"));
        f().clearTip();
        click(p->btnadd);
        QCOMPARE(f().tipText(), QString::fromUtf8(c.tip));
        QVERIFY(m->SLWin.empty());
        QVERIFY(p->btnadd->isEnabled());
    }
}

// Without a login the bet count is still computed and shown, but no window opens.
void SelectionPanelsTest::notLoggedIn() {
    f().queries()->setLoggedIn(false);
    cf::TTrendWindowManager* m = f().windows();
    panel(1)->row(0)->setDigits(QStringLiteral("0358"));
    click(panel(1)->btnadd);
    // The bet count is shown, then the gate.
    QCOMPARE(f().panels()->txttip->text(), QStringLiteral("一星选择了【4】注"));
    QCOMPARE(f().tipText(), QStringLiteral("请登录后使用！"));
    QVERIFY(m->SLWin.empty());
    QVERIFY(panel(1)->btnadd->isEnabled());
}

// ShowSelQS switches to the given star count in own-pick mode and keeps only valid tokens. It
// fills the first window under the panel's default way and leaves the direct rows as they were.
void SelectionPanelsTest::filterHandOff() {
    panel(4)->row(0)->setDigits(QStringLiteral("1"));
    f().queries()->ShowSelQS(4, QStringLiteral("1234 56789 0001"));
    QCOMPARE(f().panels()->GetStarCount(), 4);
    QVERIFY(panel(4)->isVisible());
    QCOMPARE(panel(4)->mode(), TPickMode::Own);
    QCOMPARE(panel(4)->memo->toPlainText(), QStringLiteral("1234 0001"));
    QCOMPARE(f().panels()->txttip->text(), QStringLiteral("四星选择了【2】注"));
    TfrmMain2* w = f().windows()->SLWin[0];
    QCOMPARE(w->PagePara.data, (Strings{"1234", "0001"}));
    QCOMPARE(w->windowTitle(), QStringLiteral("四星 后四 号码： 1234 0001"));
    QCOMPARE(panel(4)->row(0)->digits(true), QStringLiteral("1"));
    // Other star counts do nothing.
    f().queries()->ShowSelQS(1, QStringLiteral("5"));
    f().queries()->ShowSelQS(6, QStringLiteral("5"));
    QCOMPARE(f().panels()->GetStarCount(), 4);
}

// Each play type's panel under the main window's layout; with
// CF_SCREENSHOT_DIR set, the pictures are written there for review.
void SelectionPanelsTest::screenshots() {
    // With no directory set, the layouts are still built and settled, but nothing is saved.
    const QString dir = qEnvironmentVariable("CF_SCREENSHOT_DIR");
    auto shoot = [&](const QString& name) {
        f().settle();
        if (!dir.isEmpty()) QVERIFY(f().w->grab().save(QDir(dir).filePath(name)));
    };
    for (int n = 1; n <= 5; ++n) {
        f().panels()->setStarCount(n);
        TPickPanel* p = panel(n);
        // Rows alternate between odd and even digits, so each play type opens a non-empty query.
        for (int i = 0; i < p->rowCount(); ++i)
            p->row(i)->setDigits(i % 2 ? QStringLiteral("2468") : QStringLiteral("1357"));
        click(p->btnse);
        shoot(QStringLiteral("main-%1star.png").arg(n));
    }
    f().panels()->setStarCount(3);
    panel(3)->setMode(TPickMode::Group);
    shoot(QStringLiteral("main-3star-group.png"));
    panel(3)->setMode(TPickMode::Own);
    panel(3)->memo->setPlainText(QStringLiteral("123 456 789 012 345 678 901 234 567 890"));
    shoot(QStringLiteral("main-3star-own.png"));
    QTabWidget* tvgl = f().w->tabs();
    tvgl->setCurrentIndex(1);
    f().tabs()->lbdm->setCurrentItem(f().tabs()->lbdm->topLevelItem(3));
    shoot(QStringLiteral("main-probability.png"));
    tvgl->setCurrentIndex(3);
    shoot(QStringLiteral("main-spansum.png"));
    tvgl->setCurrentIndex(0);
    shoot(QStringLiteral("main-omission.png"));
    // Every tab title has room on both sides.
    QTabBar* bar = tvgl->tabBar();
    // Each shown tab must be at least 12 pixels wider than its text, and must end inside the tab
    // widget.
    for (int i = 0; i < bar->count(); ++i) {
        if (!bar->isTabVisible(i)) continue;
        const int text = bar->fontMetrics().horizontalAdvance(bar->tabText(i));
        QVERIFY2(bar->tabRect(i).width() >= text + 12, qPrintable(bar->tabText(i)));
        QVERIFY(bar->tabRect(i).right() < tvgl->width());
    }
}

// The client's own application object, with its skin applied, gives the same fonts and metrics the
// heights above rely on. Turning off quit-on-last-window keeps the event loop alive while slots
// close windows.
int main(int argc, char** argv) {
    cf::TApplication app(argc, argv);
    QApplication::setQuitOnLastWindowClosed(false);
    cf::applySkin(app);
    SelectionPanelsTest t;
    return QTest::qExec(&t, argc, argv);
}

#include "SelectionPanelsTest.moc"
