/*
 * Drives the shell's dialogs and tip panel under QtTest: each slot builds or triggers a dialog,
 * answers it through whenShown callbacks that press buttons or keys once the widget appears, and
 * then checks the returned code, the shown texts and the geometry. Message-box cases go through
 * ShowMsg and ShowSysMsg. Window-state cases use TFmbase directly, with Maximise, Restore and a
 * title label attached for dragging. Tip cases watch Tfmtipinfo's tag, text visibility and panel
 * opacity as it moves through its phases. The error-handler case swaps the global reporter hook
 * and clears it again before checking the box path.
 */
#include "ShellTestUtil.h"
#include "platform/FileIo.h"
#include "app/ui/Application.h"
#include "shell/dialogs/ui/Fmbase.h"
#include "shell/dialogs/ui/InfoDlg.h"
#include "shell/dialogs/ui/MsgBox.h"
#include "shell/dialogs/ui/Skin.h"
#include "shell/dialogs/ui/TipInfo.h"

#include <QElapsedTimer>
#include <QGraphicsOpacityEffect>
#include <QLabel>
#include <QFontMetrics>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextBoundaryFinder>
#include <QScreen>
#include <QTest>
#include <QToolButton>

using cf::test::whenShown;

// Each private slot is one QtTest case, and the _data slot feeds msgBoxResults one row per run.
class DialogsTest : public QObject {
    Q_OBJECT
private slots:
    void msgBoxResults_data();
    void msgBoxResults();
    void msgBoxLayoutByStyle();
    void sysMsgBox();
    void infoDialog();
    void maximiseAndRestore();
    void titleDragMovesUnlessMaximised();
    void tipRunsItsPhases();
    void secondTipInterruptsTheFirst();
    void generalHandlerReportsAndGoesOn();
    void tipFitsItsText();
};

// Each row gives the style number passed to ShowMsg, what to press and the expected return. The
// press column holds a button's object name, the word escape, or enter: followed by a button's
// object name. Across all rows the OK button yields 1 and every way of cancelling or closing
// yields 2, for both style 1 and style 4.
void DialogsTest::msgBoxResults_data() {
    QTest::addColumn<int>("style");
    QTest::addColumn<QString>("press");
    QTest::addColumn<int>("result");
    QTest::newRow("info ok") << 1 << "btnok" << 1;
    QTest::newRow("info title close") << 1 << "closebtn" << 2;
    QTest::newRow("question ok") << 4 << "btnok" << 1;
    QTest::newRow("question cancel") << 4 << "btnclose" << 2;
    QTest::newRow("question title close") << 4 << "closebtn" << 2;
    QTest::newRow("question escape") << 4 << "escape" << 2;
    QTest::newRow("question enter on ok") << 4 << "enter:btnok" << 1;
    QTest::newRow("question enter on cancel") << 4 << "enter:btnclose" << 2;
}

// The callback runs while ShowMsg is still inside its modal loop, so the title is captured there
// into an outer variable and ShowMsg's return is compared only after the callback has answered.
void DialogsTest::msgBoxResults() {
    QFETCH(int, style);
    QFETCH(QString, press);
    QFETCH(int, result);
    QString title;
    whenShown<cf::Tfmmsg>([&](cf::Tfmmsg* box) {
        title = box->lbtitle->text();
        if (press == "escape") {
            QTest::keyClick(box, Qt::Key_Escape);
        } else if (press.startsWith("enter:")) {
            // Enter presses the button that has the focus.
            auto* b = box->findChild<QPushButton*>(press.mid(6));
            // press.mid(6) drops the six-character prefix enter:, so enter:btnclose finds
            // btnclose; the focus is set first because Return goes to the focused button.
            b->setFocus();
            QTest::keyClick(b, Qt::Key_Return);
        } else
            box->findChild<QAbstractButton*>(press)->click();
    });
    QCOMPARE(cf::ShowMsg(QStringLiteral("确定要退出 乘风彩票趋势分析 吗？"), QStringLiteral("提示"), style), result);
    // The label shows the caption that was passed in, followed by a colon.
    QCOMPARE(title, QStringLiteral("提示:"));
    // The box is gone once it has answered.
    for (QWidget* w : QApplication::topLevelWidgets()) QVERIFY(!qobject_cast<cf::Tfmmsg*>(w));
}

// Checks the box's defaults and how setMessage lays out the buttons for styles 1, 4 and 2, on a
// box shown without a modal loop.
void DialogsTest::msgBoxLayoutByStyle() {
    cf::Tfmmsg box;
    QCOMPARE(box.windowTitle(), QStringLiteral("消息"));
    QCOMPARE(box.lbtitle->text(), QStringLiteral("提示"));
    box.setMessage(QStringLiteral("数据已保存"), QStringLiteral("消息"), 1);
    box.show();
    QVERIFY(box.btnok->isVisible());
    QVERIFY(!box.btnclose->isVisible());
    // With style 1 only OK is visible, and it is centred: its centre x equals half the box width.
    QCOMPARE(box.btnok->geometry().center().x(), box.width() / 2);
    QCOMPARE(box.windowTitle(), QStringLiteral("消息"));
    QCOMPARE(box.lbtitle->text(), QStringLiteral("消息:"));

    box.setMessage(QStringLiteral("确定吗？"), QStringLiteral("提示"), 4);
    QVERIFY(box.btnclose->isVisible());
    // geometry().right() is OK's last pixel column, so right() + 1 is the first column after it;
    // the gap from there to the cancel button must be exactly 10 pixels.
    QCOMPARE(box.btnclose->x() - box.btnok->geometry().right() - 1, 10);
    QCOMPARE(box.btnok->y(), box.btnclose->y());
    // The pair's centre is the midpoint of OK's left edge and the first column past cancel. For
    // example, OK at x 70 and 55 wide, with cancel 10 further and also 55 wide, gives (70 + 190) /
    // 2 = 130, which is half of a box 260 wide.
    const int pairCentre = (box.btnok->x() + box.btnclose->geometry().right() + 1) / 2;
    QCOMPARE(pairCentre, box.width() / 2);
    QCOMPARE(box.btnok->size(), QSize(55, 22));
    QVERIFY(box.width() >= 250);

    // A long text makes the box taller instead of running into the buttons.
    box.setMessage(QString(400, QChar(0x6587)), QStringLiteral("提示"), 2);
    // 400 copies of one wide character must wrap, and the message label's bottom row must end
    // above the buttons' top.
    QVERIFY(box.lblmsg->geometry().bottom() < box.btnok->y());
}

// Style 7 is not one of the handled styles, so it returns 0 with no box; styles 4 and 3 go through
// QMessageBox.
void DialogsTest::sysMsgBox() {
    // An unknown style shows nothing.
    QCOMPARE(cf::ShowSysMsg(QStringLiteral("x"), QStringLiteral("y"), 7), 0);

    // Qt's own buttons speak Chinese once its texts are loaded.
    QVERIFY(cf::installQtTranslations(*qApp));
    // The Ok and Cancel texts are read inside the callback, while the box is live, before Cancel
    // is clicked.
    QStringList buttons;
    whenShown<QMessageBox>([&](QMessageBox* b) {
        buttons << b->button(QMessageBox::Ok)->text() << b->button(QMessageBox::Cancel)->text();
        b->button(QMessageBox::Cancel)->click();
    });
    // For style 4, Cancel gives 2 and Ok gives 1, the same numbering ShowMsg uses.
    QCOMPARE(cf::ShowSysMsg(QStringLiteral("继续吗？"), QStringLiteral("提示"), 4), 2);
    QCOMPARE(buttons, (QStringList{QStringLiteral("确定"), QStringLiteral("取消")}));
    whenShown<QMessageBox>([](QMessageBox* b) { b->button(QMessageBox::Ok)->click(); });
    QCOMPARE(cf::ShowSysMsg(QStringLiteral("继续吗？"), QStringLiteral("提示"), 4), 1);

    // Style 3 shows a box that returns 0 even when OK is pressed, and its flags are read while it
    // is shown.
    Qt::WindowFlags flags;
    whenShown<QMessageBox>([&flags](QMessageBox* b) {
        flags = b->windowFlags();
        b->button(QMessageBox::Ok)->click();
    });
    QCOMPARE(cf::ShowSysMsg(QStringLiteral("出错了"), QStringLiteral("错误"), 3), 0);
    QVERIFY(flags.testFlag(Qt::WindowStaysOnTopHint));
}

// ShowInfoDlg trims the surrounding whitespace. The input's two leading spaces and its trailing
// spaces and newline are removed, while the inner newline stays.
void DialogsTest::infoDialog() {
    QString shown;
    whenShown<cf::Tfminfodlg>([&shown](cf::Tfminfodlg* d) {
        shown = d->mmo->toPlainText();
        QCOMPARE(d->windowTitle(), QStringLiteral("用户登录"));
        QCOMPARE(d->lbtitle->text(), QStringLiteral("乘风趋势"));
        d->btnlogin->click();
    });
    QCOMPARE(cf::ShowInfoDlg(QStringLiteral("  账号：abc\n密码：123  \n")), 0);
    QCOMPARE(shown, QStringLiteral("账号：abc\n密码：123"));

    // Closing through the title button also yields 0, the same as the login button.
    whenShown<cf::Tfminfodlg>([](cf::Tfminfodlg* d) { d->closebtn->click(); });
    QCOMPARE(cf::ShowInfoDlg(QStringLiteral("x")), 0);
}

void DialogsTest::maximiseAndRestore() {
    cf::TFmbase w;
    w.setGeometry(100, 80, 500, 400);
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    // Maximise saves this exact rectangle into ResPos, and Restore must come back to it.
    const QRect before = w.geometry();

    w.Maximise();
    // The offscreen screen reserves nothing: the whole free area.
    QCOMPARE(w.geometry(), w.screen()->availableGeometry());
    // BStat is true after Maximise and false after Restore.
    QVERIFY(w.BStat);
    QCOMPARE(w.ResPos, before);

    // After the second call ResPos still holds the rectangle from before maximising, not the
    // maximised one, so Restore cannot end up at full size.
    w.Maximise();  // a second time changes nothing
    QCOMPARE(w.geometry(), w.screen()->availableGeometry());
    QCOMPARE(w.ResPos, before);

    w.Restore();
    QVERIFY(!w.BStat);
    QCOMPARE(w.geometry(), before);
}

void DialogsTest::titleDragMovesUnlessMaximised() {
    cf::TFmbase w;
    auto* title = new QLabel(QStringLiteral("标题"), &w);
    title->setGeometry(0, 0, 300, 30);
    // attachTitle makes the label the handle that drags the window.
    w.attachTitle(title);
    w.setGeometry(50, 50, 300, 200);
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));

    const QPoint start = w.pos();
    QTest::mousePress(title, Qt::LeftButton, {}, QPoint(10, 10));
    // The move is sent as a raw event with the left button held, because QTest's mouseMove does
    // not carry buttons. A press at (10,10) followed by a move to (40,30) is a delta of (30,20).
    QMouseEvent move(QEvent::MouseMove, QPointF(40, 30), title->mapToGlobal(QPointF(40, 30)), Qt::NoButton,
                     Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(title, &move);
    QTest::mouseRelease(title, Qt::LeftButton, {}, QPoint(40, 30));
    QCOMPARE(w.pos(), start + QPoint(30, 20));

    // While maximised a drag leaves the window.
    w.Maximise();
    // The geometry is taken after Maximise, and the same kind of drag must leave it unchanged.
    const QRect maxed = w.geometry();
    QTest::mousePress(title, Qt::LeftButton, {}, QPoint(10, 10));
    QMouseEvent move2(QEvent::MouseMove, QPointF(60, 60), title->mapToGlobal(QPointF(60, 60)), Qt::NoButton,
                      Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(title, &move2);
    QTest::mouseRelease(title, Qt::LeftButton, {}, QPoint(60, 60));
    QCOMPARE(w.geometry(), maxed);

    // A dialog's title only moves it: a double click leaves it as it is.
    cf::Tfmmsg box;
    box.setMessage(QStringLiteral("数据已保存"), QStringLiteral("提示"), 1);
    box.show();
    QVERIFY(QTest::qWaitForWindowExposed(&box));
    const QRect boxBounds = box.geometry();
    QTest::mouseDClick(box.lbtitle, Qt::LeftButton, {}, QPoint(5, 5));
    // BStat staying false shows the double click never went through Maximise.
    QVERIFY(!box.BStat);
    QCOMPARE(box.geometry(), boxBounds);
}

void DialogsTest::tipRunsItsPhases() {
    QWidget anchor;
    anchor.setGeometry(100, 100, 400, 300);
    anchor.show();
    cf::Tfmtipinfo tip(&anchor);
    // Right after ShowTip the panel is in phase 0: it is visible, but its text label is still
    // hidden.
    tip.ShowTip(QStringLiteral("添加成功！"), 300);
    QCOMPARE(tip.tag(), 0);
    QVERIFY(tip.isVisible());
    QVERIFY(!tip.txtinfo->isVisible());
    // The panel is centred on the anchor and then moved 20 pixels right. That gives 100 + 400/2 -
    // 291/2 + 20 = 175, since integer division makes 291/2 equal 145, and 100 + 300/2 - 126/2 =
    // 187.
    QCOMPARE(tip.pos(), QPoint(100 + 200 - 291 / 2 + 20, 100 + 150 - 126 / 2));

    // Phase 1 shows the text at full opacity; the wait allows up to a second for the fade-in.
    QTRY_VERIFY_WITH_TIMEOUT(tip.tag() == 1 && tip.txtinfo->isVisible(), 1000);
    QCOMPARE(tip.panelOpacity(), 1.0);
    QCOMPARE(tip.txtinfo->text(), QStringLiteral("添加成功！"));
    // After the 300 ms display the text hides first, then the panel fades to opacity 0 and hides.
    QTRY_VERIFY_WITH_TIMEOUT(!tip.txtinfo->isVisible(), 1000);
    QTRY_VERIFY_WITH_TIMEOUT(!tip.isVisible(), 1000);
    QCOMPARE(tip.panelOpacity(), 0.0);
}

void DialogsTest::secondTipInterruptsTheFirst() {
    cf::Tfmtipinfo tip;
    QCOMPARE(tip.windowTitle(), QStringLiteral("乘风彩票趋势分析"));
    tip.ShowTip(QStringLiteral("第一条"), 1000);
    // Waits until the first tip is showing its text, with 1000 ms of display ahead of it.
    QTRY_VERIFY_WITH_TIMEOUT(tip.tag() == 1, 1000);

    QElapsedTimer clock;
    clock.start();
    // A new ShowTip during phase 1 resets the panel at once, inside the call, so the checks below
    // need no waiting.
    tip.ShowTip(QStringLiteral("第二条"), 400);
    // Back to fading in at once, with the new text.
    QCOMPARE(tip.tag(), 0);
    QCOMPARE(tip.panelOpacity(), 0.0);
    QVERIFY(!tip.txtinfo->isVisible());
    QCOMPARE(tip.txtinfo->text(), QStringLiteral("第二条"));
    // Timer1 is stopped and already carries the new interval, so none of the first tip's 1000 ms
    // is left running.
    QVERIFY(!tip.Timer1->isActive());
    QCOMPARE(tip.Timer1->interval(), 400);

    QTRY_VERIFY_WITH_TIMEOUT(tip.txtinfo->isVisible(), 1000);
    QTRY_VERIFY_WITH_TIMEOUT(!tip.isVisible(), 3000);
    // The whole second cycle ran: fade in, 400 ms of text, fade out; the
    // first tip's remaining display time did not cut it short.
    QVERIFY2(clock.elapsed() >= 750, qPrintable(QString::number(clock.elapsed())));
    // The 3000 ms upper bound is checked alongside the lower one, so the elapsed time must fall
    // between the two.
    QVERIFY2(clock.elapsed() < 3000, qPrintable(QString::number(clock.elapsed())));
}

namespace {
// Throws from inside event delivery: a User event gives a StreamError, User + 1 gives a
// std::runtime_error, and every other event goes to QObject::event.
class Thrower : public QObject {
public:
    bool event(QEvent* e) override {
        if (e->type() == QEvent::User)
            throw cf::StreamError(cf::kStreamWriteError, "/tmp/x/Data.db", "No space left on device");
        if (e->type() == QEvent::Type(QEvent::User + 1)) throw std::runtime_error("boom");
        return QObject::event(e);
    }
};
}  // namespace

// sendEvent returns normally for both events: each exception is caught during delivery and becomes
// exactly one report. The StreamError is reported through its describe() text and the
// runtime_error through its message.
void DialogsTest::generalHandlerReportsAndGoesOn() {
    QStringList reports;
    // The hook collects texts instead of showing boxes; it is cleared again below.
    cf::setErrorReporter([&reports](const QString& t) { reports << t; });
    Thrower th;
    QEvent e1(QEvent::User);
    QCoreApplication::sendEvent(&th, &e1);
    QEvent e2(QEvent::Type(QEvent::User + 1));
    QCoreApplication::sendEvent(&th, &e2);
    QCOMPARE(reports.size(), 2);
    const cf::StreamError se(cf::kStreamWriteError, "/tmp/x/Data.db", "No space left on device");
    QCOMPARE(reports[0], QString::fromStdString(se.describe()));
    QVERIFY(reports[0].contains(QStringLiteral("Stream write error")));
    QCOMPARE(reports[1], QStringLiteral("boom"));

    // The real report is a box shown after the handler has returned.
    cf::setErrorReporter({});
    // With no hook, reportError shows its QMessageBox only after it has returned, so whenShown can
    // be set up afterwards and the counter is polled with QTRY.
    QString boxText;
    int boxes = 0;
    cf::reportError(QStringLiteral("Invalid buffer size for decryption"));
    whenShown<QMessageBox>(
        [&boxText](QMessageBox* b) {
            boxText = b->text();
            b->button(QMessageBox::Ok)->click();
        },
        &boxes);
    QTRY_COMPARE(boxes, 1);
    QCOMPARE(boxText, QStringLiteral("Invalid buffer size for decryption"));
}

void DialogsTest::tipFitsItsText() {
    // The skin is applied first, so the label font measured below is the one the panel actually
    // uses.
    cf::applySkin(*qApp);
    cf::Tfmtipinfo tip;
    // The whole text fits the label, and no piece that cannot be broken is
    // wider than it.
    auto fits = [&] {
        const QLabel* l = tip.txtinfo;
        const QFontMetrics fm(l->font());
        const QString t = l->text();
        // Line boundaries split the text into pieces that cannot be broken further. Each trimmed
        // piece must fit the label width, and the wrapped height at that width must fit the label
        // height.
        QTextBoundaryFinder lines(QTextBoundaryFinder::Line, t);
        for (qsizetype at = 0, next; at < t.size(); at = next) {
            next = lines.toNextBoundary();
            // toNextBoundary returns -1 once no boundary is left, so next is clamped to the text
            // size and the loop ends.
            if (next <= at) next = t.size();
            if (fm.horizontalAdvance(t.mid(at, next - at).trimmed()) > l->width()) return false;
        }
        return l->heightForWidth(l->width()) <= l->height();
    };
    // A short text: the standard panel.
    tip.ShowTip(QStringLiteral("添加成功！"), 1000);
    // A short text keeps the 291 by 126 panel with its inner rectangle at (43,27), 192 by 71.
    QCOMPARE(tip.size(), QSize(291, 126));
    QCOMPARE(tip.Rectangle1->geometry(), QRect(43, 27, 192, 71));

    // A long sentence: wider, then taller; every word whole.
    const QString words = QStringLiteral("the quick brown fox jumps over the lazy dog ").repeated(6).trimmed();
    // The long text first widens the rectangle, to at most 420 pixels, then makes it taller, and
    // the text itself stays unchanged.
    tip.ShowTip(words, 1000);
    QVERIFY(tip.Rectangle1->width() > 192 && tip.Rectangle1->width() <= 420);
    QVERIFY(tip.Rectangle1->height() > 71);
    QCOMPARE(tip.txtinfo->text(), words);
    QVERIFY(fits());
    // The window mask's bounding box, checked against the rectangle grown by 3 pixels right and
    // down, still covers the enlarged panel.
    QVERIFY(tip.mask().boundingRect().contains(tip.Rectangle1->geometry().adjusted(0, 0, 3, 3)));

    const QString chinese = QStringLiteral("连接数据服务器失败，请检查网络设置后重试。").repeated(4);
    // This text has no spaces, so breaks fall between characters, and it must still fit whole and
    // unchanged.
    tip.ShowTip(chinese, 1000);
    QCOMPARE(tip.txtinfo->text(), chinese);
    QVERIFY(fits());

    // A long address: its middle goes, its start and end stay.
    const QString url = QStringLiteral("打开失败：https://example.com/") + QString(300, QLatin1Char('a')) +
                        QStringLiteral("/end.html");
    // The run of 300 letters cannot be broken, so its middle is replaced with an ellipsis while
    // the prefix and the file name remain.
    tip.ShowTip(url, 1000);
    QVERIFY(tip.txtinfo->text().contains(QStringLiteral("…")));
    QVERIFY(tip.txtinfo->text().startsWith(QStringLiteral("打开失败：https://")));
    QVERIFY(tip.txtinfo->text().endsWith(QStringLiteral("end.html")));
    QVERIFY(fits());
    // Runs only when CF_SCREENSHOT_DIR is set: the text is forced visible at opacity 1 so the grab
    // shows the finished long-text panel.
    if (const QString shots = qEnvironmentVariable("CF_SCREENSHOT_DIR"); !shots.isEmpty()) {
        tip.ShowTip(chinese, 1000);
        tip.txtinfo->show();
        tip.opacity->setOpacity(1);
        tip.grab().save(shots + QStringLiteral("/tip-long.png"));
    }
}

int main(int argc, char** argv) {
    // The application object is created before the test object and lives for the whole run.
    cf::TApplication app(argc, argv);
    DialogsTest t;
    return QTest::qExec(&t, argc, argv);
}

#include "DialogsTest.moc"
