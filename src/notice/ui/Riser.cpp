/*
 * Runs the single notice window. ShowNotice closes any earlier notice, checks the suppression
 * record and creates the window, which copies the page's resources under tmp/, fills the template
 * into tmp.html and waits off screen. Timer1 then moves it into place, and Timer2 closes it unless
 * it stays. Clicked addresses, and the window's own enter and leave events turned into the same
 * addresses, all go through handleAddress. s_current tracks the live notice; closing clears it and
 * deletes the window later.
 */
#include "notice/ui/Riser.h"

#include "notice/NoticePage.h"
#include "notice/NoticePlacement.h"
#include "notice/ui/OpenIE.h"
#include "resources/ui/Resources.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QSaveFile>
#include <QScreen>
#include <QTextBrowser>
#include <QTimer>
#include <QUrl>

namespace cf {

namespace {

// A QPointer, so it reads null once the window is deleted, whether by deleteLater or by its
// parent's destruction.
QPointer<TfrmRiser> s_current;

TBounds toBounds(const QRect& r) {
    return {r.x(), r.y(), r.width(), r.height()};
}

QString dirText(const std::filesystem::path& dir) {
    QString s = QString::fromStdU16String(dir.generic_u16string());
    if (!s.endsWith(QLatin1Char('/'))) s += QLatin1Char('/');
    return s;
}

}  // namespace

const std::vector<std::pair<QString, QString>>& TfrmRiser::PageFiles() {
    // Built once, on first call: the two pages plus thirteen images, each copied from its path
    // under ":/notice/" to the same relative path under tmp/.
    static const std::vector<std::pair<QString, QString>> files = [] {
        std::vector<std::pair<QString, QString>> f = {
            {QStringLiteral(":/notice/prompt.htm"), QStringLiteral("prompt.htm")},
            {QStringLiteral(":/notice/qqpro.html"), QStringLiteral("qqpro.html")},
        };
        for (const char* name : {"close", "ico", "main_03", "main_09", "closeq", "closeq2", "logo", "look", "roster_02",
                                 "roster_05", "roster_07", "roster_08", "roster_10"}) {
            const QString file = QStringLiteral("images/%1.jpg").arg(QLatin1String(name));
            f.emplace_back(QStringLiteral(":/notice/") + file, file);
        }
        return f;
    }();
    return files;
}

TfrmRiser* TfrmRiser::current() {
    return s_current.data();
}

TfrmRiser::TfrmRiser(const std::filesystem::path& programDir, IUrlOpener& opener)
    : QWidget(nullptr,
              Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::WindowDoesNotAcceptFocus),
      objini(programDir),
      tmppath(dirText(programDir) + QStringLiteral("tmp/")),
      m_opener(opener) {
    setObjectName(QStringLiteral("frmRiser"));
    // Together with Qt::WindowDoesNotAcceptFocus, this leaves the keyboard focus in whatever
    // window had it when the notice appears.
    setAttribute(Qt::WA_ShowWithoutActivating);
    initResources();

    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    // Both timers are single-shot: each fires at most once per start, and starting one that is
    // already running restarts its interval.
    Timer1->setSingleShot(true);
    Timer1->setInterval(MoveDelayMs);
    connect(Timer1, &QTimer::timeout, this, &TfrmRiser::moveToPlace);
    Timer2 = new QTimer(this);
    Timer2->setObjectName(QStringLiteral("Timer2"));
    Timer2->setSingleShot(true);
    Timer2->setInterval(AutoCloseMs);
    connect(Timer2, &QTimer::timeout, this, &QWidget::close);

    // The page fills the window: no frame, scroll bars, context menu,
    // selection or Ctrl shortcuts; links come here instead of being followed.
    webmain = new QTextBrowser(this);
    webmain->setObjectName(QStringLiteral("webmain"));
    webmain->setFrameShape(QFrame::NoFrame);
    webmain->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    webmain->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    webmain->setContextMenuPolicy(Qt::NoContextMenu);
    webmain->setOpenLinks(false);
    webmain->setOpenExternalLinks(false);
    webmain->setTextInteractionFlags(Qt::LinksAccessibleByMouse);
    webmain->setFocusPolicy(Qt::NoFocus);
    webmain->document()->setDocumentMargin(0);
    // The filter goes on both the browser and its viewport, so key events are caught whichever of
    // the two receives them.
    webmain->installEventFilter(this);
    webmain->viewport()->installEventFilter(this);
    connect(webmain, &QTextBrowser::anchorClicked, this, &TfrmRiser::handleAddress);

    chkmsg = new QCheckBox(this);
    chkmsg->setObjectName(QStringLiteral("chkmsg"));
    chkmsg->setFocusPolicy(Qt::NoFocus);
    chkmsg->hide();
    Panel1 = new QLabel(QStringLiteral("不再提示此条信息"), this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    Panel1->hide();
    connect(chkmsg, &QCheckBox::toggled, this, [this](bool on) {
        try {
            // Records the box's state under the trimmed message id on each toggle. A failing write
            // is swallowed so that no exception leaves the slot.
            objini.SetSuppressed(MsgID.toStdString(), on);
        } catch (const std::exception&) {
            // The notice shows again next time; nothing else is lost.
        }
    });

    // Kept out of sight until place() computes the real start position.
    move(-1000, 0);
    // Writes the files for every new notice, so each page finds its template and images in tmp/.
    writePageFiles();
    webmain->clear();
}

void TfrmRiser::writePageFiles() {
    // mkpath also creates tmp/ itself. A resource that cannot be opened is skipped, and QSaveFile
    // leaves an existing copy as it was when its write is not committed.
    QDir().mkpath(tmppath + QStringLiteral("images"));
    for (const auto& [resource, file] : PageFiles()) {
        QFile in(resource);
        if (!in.open(QIODevice::ReadOnly)) continue;
        QSaveFile out(tmppath + file);
        if (out.open(QIODevice::WriteOnly)) {
            out.write(in.readAll());
            out.commit();
        }
    }
}

TfrmRiser* TfrmRiser::ShowNotice(QWidget* parent, const std::filesystem::path& programDir, IUrlOpener& opener,
                                 const QString& title, const QString& content, const QString& msgId, int width,
                                 int height, bool stays) {
    // Closing runs closeEvent at once, which clears s_current, so the window made below becomes
    // the only current one.
    CloseNotice();
    // A notice turned off for good gets no window and no page files.
    const QString id = msgId.trimmed();
    // An empty or all-blank id is never looked up, so such a notice cannot be turned off.
    if (!id.isEmpty() && TMsgInfo(programDir).Suppressed(id.toStdString())) return nullptr;
    auto* w = new TfrmRiser(programDir, opener);
    s_current = w;
    w->Timer2->stop();
    w->MsgID = id;
    // The box and its label are shown only when there is an id to record the choice under.
    w->chkmsg->setVisible(!w->MsgID.isEmpty());
    w->Panel1->setVisible(!w->MsgID.isEmpty());
    w->_clickForm = parent;
    // The notice goes with the window it belongs to, also when that happens
    // after the event loop has ended.
    if (parent) connect(parent, &QObject::destroyed, w, [w] { delete w; });

    // Order matters: buildPage sizes the window, and place needs that size to compute both
    // positions.
    w->buildPage(title, content, width, height);
    w->place();
    w->bPos = true;
    w->setWindowTitle(title);
    w->show();
    w->Timer1->start();
    // Showbtn is the flag that documentComplete and startClosing check again before restarting
    // Timer2.
    w->Showbtn = stays;
    if (!w->Showbtn) w->Timer2->start();
    return w;
}

void TfrmRiser::CloseNotice() {
    if (TfrmRiser* w = s_current.data()) w->close();
}

void TfrmRiser::buildPage(const QString& title, const QString& content, int width, int height) {
    resize(width + 2, height);
    iwebwidth = width;
    iwebheigth = height;
    webmain->setGeometry(rect());
    // The check-box row sits 8 pixels above the bottom, with room for 20: for a height of 200 its
    // top is 172.
    const int boxTop = height - 8 - 20;
    chkmsg->setGeometry(6, boxTop, 18, 18);
    Panel1->setGeometry(26, boxTop, width - 30, 18);

    QFile templ(tmppath + QStringLiteral("prompt.htm"));
    // Without the template the browser stays empty and documentComplete is never queued; the
    // window is already shown and closes on Timer2 alone.
    if (!templ.open(QIODevice::ReadOnly)) return;  // an empty page
    const QByteArray text = templ.readAll();
    TNoticePageArgs args;
    args.rootpath = tmppath.toStdString();
    args.width = width;
    args.height = height;
    args.title = title.toStdString();
    args.content = content.toStdString();
    // title and content pass through toStdString as UTF-8, so the placeholders are filled on
    // bytes.
    const std::string page = FillNoticePage(std::string_view(text.constData(), static_cast<std::size_t>(text.size())), args);
    const QString pagePath = tmppath + QStringLiteral("tmp.html");
    QSaveFile out(pagePath);
    if (!out.open(QIODevice::WriteOnly)) return;
    out.write(page.data(), static_cast<qint64>(page.size()));
    // Only a committed file is loaded; otherwise the browser keeps the cleared document from the
    // constructor.
    if (!out.commit()) return;
    webmain->setSource(QUrl::fromLocalFile(pagePath));
    // A browser reports the loaded page after the caller has gone on.
    QMetaObject::invokeMethod(this, &TfrmRiser::documentComplete, Qt::QueuedConnection);
}

void TfrmRiser::place() {
    // Prefers the owner's screen, then the primary screen; with neither, a 1024x768 screen at 0,0
    // is assumed.
    QScreen* s = _clickForm && _clickForm->screen() ? _clickForm->screen() : QGuiApplication::primaryScreen();
    const QRect whole = s ? s->geometry() : QRect(0, 0, 1024, 768);
    const QRect work = s ? s->availableGeometry() : whole;
    const TNoticePlacement p = placeNotice(toBounds(whole), toBounds(work), width(), height());
    // Without a task bar, _taskrect is an empty TBounds and _taskdir is the default, bottom.
    _taskrect = p.taskBar.value_or(TBounds{});
    _taskdir = p.taskdir;
    m_final = p.final;
    move(p.start.left, p.start.top);
}

void TfrmRiser::moveToPlace() {
    move(m_final.left, m_final.top);
}

void TfrmRiser::documentComplete() {
    // First time only, and not for a notice closed in the meantime.
    if (m_completed || s_current != this) return;
    m_completed = true;
    // bPos is set in ShowNotice, so the move to m_final is started again once the page has loaded.
    if (bPos) Timer1->start();
    show();
    // Restarting Timer2 here counts the 10 seconds from the page load rather than from ShowNotice.
    if (!Showbtn) Timer2->start();
}

void TfrmRiser::startClosing() {
    if (!Showbtn) Timer2->start();
}

void TfrmRiser::handleAddress(const QUrl& url) {
    // The address is turned back into text so the parser can match scheme and word without regard
    // to case.
    switch (ParseNoticeAddress(url.toString().toStdString())) {
        case TNoticeAddress::Close:
            close();
            return;
        case TNoticeAddress::Over:
            // Stopped, not paused: leaving later starts the full 10 seconds over.
            Timer2->stop();
            return;
        case TNoticeAddress::Out:
            startClosing();
            return;
        case TNoticeAddress::Other:
            // A link of the page: the browser shows it and the notice goes.
            TOpenIE::Open(m_opener, url);
            // The notice closes whether or not a browser opened, since Open's result is not
            // checked.
            close();
            return;
    }
}

void TfrmRiser::enterEvent(QEnterEvent* e) {
    // The window's enter and leave reuse the page's own addresses, so both paths behave the same.
    handleAddress(QUrl(QStringLiteral("popwin30:over")));
    QWidget::enterEvent(e);
}

void TfrmRiser::leaveEvent(QEvent* e) {
    handleAddress(QUrl(QStringLiteral("popwin30:out")));
    QWidget::leaveEvent(e);
}

void TfrmRiser::mousePressEvent(QMouseEvent* e) {
    // A click beside the page brings the owning window forward.
    if (QWidget* form = _clickForm.data()) {
        form->showNormal();
        form->raise();
        form->activateWindow();
    }
    QWidget::mousePressEvent(e);
}

bool TfrmRiser::eventFilter(QObject* watched, QEvent* e) {
    // Plain keys and other modifiers pass through; only events with Ctrl held are dropped before
    // the browser sees them.
    if (e->type() == QEvent::KeyPress || e->type() == QEvent::ShortcutOverride) {
        const auto* k = static_cast<QKeyEvent*>(e);
        if (k->modifiers() & Qt::ControlModifier) return true;
    }
    return QWidget::eventFilter(watched, e);
}

void TfrmRiser::closeEvent(QCloseEvent* e) {
    // s_current is cleared only if it still points here, so closing an older notice cannot forget
    // a newer one.
    if (s_current == this) s_current = nullptr;
    Timer1->stop();
    Timer2->stop();
    webmain->clear();
    e->accept();
    // deleteLater rather than delete, because this object is still handling the event.
    deleteLater();
}

}  // namespace cf
