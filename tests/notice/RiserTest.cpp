// The notice window: its page and files, its place beside the task bar, the
// page's addresses, its timers and the notices turned off for good.

#include "TempDir.h"
#include "notice/MsgInfo.h"
#include "notice/ui/Riser.h"
#include "platform/ui/UrlOpener.h"

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QScreen>
#include <QTest>
#include <QTextBlock>
#include <QTextBrowser>
#include <QTimer>

#include <memory>

using cf::TfrmRiser;

namespace {

class RecordingOpener : public cf::IUrlOpener {
public:
    bool open(const QUrl& url) override {
        opened << url;
        return true;
    }
    QList<QUrl> opened;
};

// The middle of the first stretch of text linked to href, in viewport
// coordinates.
QPoint linkPoint(QTextBrowser* b, const QString& href) {
    QTextDocument* doc = b->document();
    for (QTextBlock block = doc->begin(); block.isValid(); block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment f = it.fragment();
            if (f.charFormat().anchorHref() != href) continue;
            QTextCursor c(doc);
            c.setPosition(f.position());
            const QRect r = b->cursorRect(c);
            return r.center() + QPoint(4, 0);
        }
    }
    return {-1, -1};
}

void clickLink(QTextBrowser* b, const QString& href) {
    const QPoint p = linkPoint(b, href);
    QVERIFY2(p.x() >= 0, qPrintable(href));
    QTest::mouseClick(b->viewport(), Qt::LeftButton, {}, p);
}

void enter(QWidget* w) {
    QEnterEvent e(QPointF(5, 5), QPointF(5, 5), w->mapToGlobal(QPointF(5, 5)));
    QApplication::sendEvent(w, &e);
}

void leave(QWidget* w) {
    QEvent e(QEvent::Leave);
    QApplication::sendEvent(w, &e);
}

void settle() {
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
}

}  // namespace

class RiserTest : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void showsThePageInTheCorner();
    void pageAddressesAndTimers();
    void linkOpensTheBrowserAndCloses();
    void secondNoticeReplacesTheFirst();
    void turnedOffNoticeNeverShowsAgain();
    void unwritableFolderGivesAnEmptyPage();

private:
    TfrmRiser* show(const QString& content, const QString& msgId, bool stays);

    std::unique_ptr<cf::test::TempDir> m_dir;
    std::unique_ptr<QWidget> m_parent;
    RecordingOpener m_opener;
};

void RiserTest::init() {
    m_dir = std::make_unique<cf::test::TempDir>();
    m_parent = std::make_unique<QWidget>();
    m_parent->resize(300, 200);
    m_opener.opened.clear();
}

void RiserTest::cleanup() {
    TfrmRiser::CloseNotice();
    settle();
    m_parent.reset();
    m_dir.reset();
}

TfrmRiser* RiserTest::show(const QString& content, const QString& msgId, bool stays) {
    return TfrmRiser::ShowNotice(m_parent.get(), m_dir->path(), m_opener, QStringLiteral("提醒"), content, msgId, 258,
                                 120, stays);
}

void RiserTest::showsThePageInTheCorner() {
    TfrmRiser* w = show(QStringLiteral("有新的提醒消息"), QString(), true);
    QVERIFY(w);
    QCOMPARE(TfrmRiser::current(), w);

    // The page and its images beside the program, the page filled in.
    for (const auto& [resource, file] : TfrmRiser::PageFiles()) {
        QVERIFY2(m_dir->exists("tmp/" + file.toStdString()), qPrintable(file));
        QCOMPARE(QFileInfo(m_dir->path() / "tmp" / file.toStdString()).size(), QFileInfo(resource).size());
    }
    const QString page = QString::fromUtf8(m_dir->read("tmp/tmp.html"));
    for (const char* part : {"width: 258px;", "height: 120px;", "height: 88px;", "<font color=\"#FFFFFF\">提醒</font>",
                             "<td align=\"center\" valign=\"middle\">有新的提醒消息</td>", "popwin30:CloseWinow"})
        QVERIFY2(page.contains(QString::fromUtf8(part)), part);
    QVERIFY(!page.contains(QLatin1Char('%') + QStringLiteral("title")));

    // A tool window above the others that takes no focus, 2 wider than the
    // page, without the check box of a message id.
    QCOMPARE(w->size(), QSize(260, 120));
    QCOMPARE(w->webmain->geometry(), w->rect());
    QCOMPARE(w->windowTitle(), QStringLiteral("提醒"));
    for (Qt::WindowType f : {Qt::Tool, Qt::FramelessWindowHint, Qt::WindowStaysOnTopHint, Qt::WindowDoesNotAcceptFocus})
        QVERIFY(w->windowFlags().testFlag(f));
    QVERIFY(w->testAttribute(Qt::WA_ShowWithoutActivating));
    QVERIFY(w->chkmsg->isHidden() && w->Panel1->isHidden());
    QVERIFY(w->isVisible());

    // From just below the screen into its free area's bottom right corner
    // (the offscreen screen has no task bar).
    const QRect work = QGuiApplication::primaryScreen()->availableGeometry();
    const QRect whole = QGuiApplication::primaryScreen()->geometry();
    QCOMPARE(w->pos(), QPoint(whole.right() + 1 - 262, whole.bottom() + 1));
    QTRY_COMPARE(w->pos(), QPoint(work.right() + 1 - 262, work.bottom() + 1 - 122));
    QVERIFY(w->bPos);

    // The page is drawn with its images: the title bar blue, the middle the
    // page's pale colour.
    QTest::qWait(20);
    const QImage shot = w->grab().toImage();
    if (const QByteArray dir = qgetenv("CF_SHOT_DIR"); !dir.isEmpty())
        shot.save(QString::fromLocal8Bit(dir) + QStringLiteral("/notice.png"));
    const QColor title = shot.pixelColor(130, 20);
    QVERIFY2(title.blue() > 150 && title.red() < 100, qPrintable(title.name()));
    QCOMPARE(shot.pixelColor(20, 60).name(), QStringLiteral("#f0f4ff"));
}

void RiserTest::pageAddressesAndTimers() {
    // A notice that closes by itself: the mouse over it stops the count, out
    // of it starts a full one.
    TfrmRiser* w = show(QStringLiteral("x"), QString(), false);
    QVERIFY(w && !w->Showbtn);
    QVERIFY(w->Timer2->isActive());
    QCOMPARE(w->Timer2->interval(), 10000);
    enter(w);
    QVERIFY(!w->Timer2->isActive());
    leave(w);
    QVERIFY(w->Timer2->isActive());
    QVERIFY(w->Timer2->remainingTime() > 9000);
    w->handleAddress(QUrl(QStringLiteral("popwin30:over")));
    QVERIFY(!w->Timer2->isActive());
    w->handleAddress(QUrl(QStringLiteral("popwin30:out")));
    QVERIFY(w->Timer2->isActive());

    // Its count runs out.
    QPointer<TfrmRiser> p = w;
    w->Timer2->start(30);
    QTRY_VERIFY(p.isNull());
    QCOMPARE(TfrmRiser::current(), nullptr);

    // One that stays: no count, also not after the mouse leaves; its close
    // field closes it.
    w = show(QStringLiteral("x"), QString(), true);
    p = w;
    QTest::qWait(20);
    QVERIFY(!w->Timer2->isActive());
    leave(w);
    QVERIFY(!w->Timer2->isActive());
    clickLink(w->webmain, QStringLiteral("popwin30:CloseWinow"));
    QVERIFY(!w->isVisible());
    QCOMPARE(TfrmRiser::current(), nullptr);
    settle();
    QVERIFY(p.isNull());
    QVERIFY(m_opener.opened.isEmpty());
}

void RiserTest::linkOpensTheBrowserAndCloses() {
    TfrmRiser* w = show(QStringLiteral("<a href=\"http://127.0.0.1:9000/news/1.html\">查看详情</a>"), QString(), true);
    QVERIFY(w);
    clickLink(w->webmain, QStringLiteral("http://127.0.0.1:9000/news/1.html"));
    QCOMPARE(m_opener.opened, QList<QUrl>{QUrl(QStringLiteral("http://127.0.0.1:9000/news/1.html"))});
    QCOMPARE(TfrmRiser::current(), nullptr);
    QVERIFY(!w->isVisible());
}

void RiserTest::secondNoticeReplacesTheFirst() {
    QPointer<TfrmRiser> first = show(QStringLiteral("一"), QString(), true);
    TfrmRiser* second = show(QStringLiteral("二"), QString(), true);
    QVERIFY(first.isNull() || !first->isVisible());
    settle();
    QVERIFY(first.isNull());
    QCOMPARE(TfrmRiser::current(), second);
    QVERIFY(QString::fromUtf8(m_dir->read("tmp/tmp.html")).contains(QStringLiteral(">二</td>")));

    // The window it belongs to takes it along.
    QPointer<TfrmRiser> p = second;
    m_parent.reset();
    settle();
    QVERIFY(p.isNull());
}

void RiserTest::turnedOffNoticeNeverShowsAgain() {
    TfrmRiser* w = show(QStringLiteral("公告"), QStringLiteral("  n7 "), true);
    QVERIFY(w);
    QCOMPARE(w->MsgID, QStringLiteral("n7"));
    QVERIFY(!w->chkmsg->isHidden() && !w->Panel1->isHidden());
    QCOMPARE(w->Panel1->text(), QStringLiteral("不再提示此条信息"));
    w->chkmsg->click();
    QVERIFY(cf::TMsgInfo(m_dir->path()).Suppressed("n7"));
    w->chkmsg->click();
    QVERIFY(!cf::TMsgInfo(m_dir->path()).Suppressed("n7"));
    w->chkmsg->click();
    TfrmRiser::CloseNotice();
    settle();

    // Also in a later run; other ids and notices without one still show.
    QCOMPARE(show(QStringLiteral("公告"), QStringLiteral("n7"), true), nullptr);
    QCOMPARE(TfrmRiser::current(), nullptr);
    QVERIFY(show(QStringLiteral("公告"), QStringLiteral("n8"), true));
    QVERIFY(show(QStringLiteral("提醒"), QString(), true));
}

void RiserTest::unwritableFolderGivesAnEmptyPage() {
    // A file where the page folder should be: nothing is written, the notice
    // still comes up, empty, and the file is left alone.
    m_dir->write("tmp", "keep");
    TfrmRiser* w = show(QStringLiteral("x"), QString(), true);
    QVERIFY(w && w->isVisible());
    QVERIFY(w->webmain->document()->isEmpty());
    QCOMPARE(m_dir->read("tmp"), std::string("keep"));
}

QTEST_MAIN(RiserTest)
#include "RiserTest.moc"
