/*
 * Base of the frameless windows. It provides a skinned title strip, dragging by title widgets,
 * resizing by edge grips, maximising beside the task bar, and a modal run with a result. Title and
 * grip widgets are registered in m_handles, and their mouse events reach the window through its
 * event filter. The filter asks the platform to move or resize first and falls back to changing
 * the geometry by hand. A modal run spins a local event loop that close, hide or destruction ends;
 * it returns the result stored by done, or the default.
 */
#include "shell/dialogs/ui/Fmbase.h"

#include "shell/dialogs/ui/Skin.h"

#include <QCloseEvent>
#include <QEventLoop>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPointer>
#include <QScreen>
#include <QToolButton>
#include <QWindow>
#include <algorithm>

namespace cf {

namespace {

TBounds toBounds(const QRect& r) {
    return {r.x(), r.y(), r.width(), r.height()};
}
QRect toRect(const TBounds& b) {
    return {b.left, b.top, b.width, b.height};
}

}  // namespace

TFmbase::TFmbase(QWidget* parent, Qt::WindowFlags extraFlags)
    : QWidget(parent, Qt::Window | Qt::FramelessWindowHint | extraFlags) {}

TFmbase::TitleStrip TFmbase::buildDialogTitle(const QString& title, int height) {
    auto* strip = new QWidget(this);
    strip->setObjectName(QStringLiteral("Label2"));
    strip->setProperty("skin", QStringLiteral("titlestrip"));
    strip->setAttribute(Qt::WA_StyledBackground);
    strip->setGeometry(0, 0, width(), height);
    auto* hl = new QHBoxLayout(strip);
    hl->setContentsMargins(10, 0, 0, 0);
    hl->setSpacing(0);
    auto* label = new QLabel(title, strip);
    label->setObjectName(QStringLiteral("lbtitle"));
    label->setProperty("skin", QStringLiteral("title"));
    hl->addWidget(label, 1);
    QToolButton* close =
        makeTitleButton(strip, QStringLiteral("closebtn"), QStringLiteral("closebtn"), QStringLiteral("关闭"));
    close->setProperty("skin", QStringLiteral("closebtn"));
    hl->addWidget(close);
    // Both the strip and the label are registered, so a press on either one starts a move and a
    // double click on either one reaches titleDoubleClicked.
    attachTitle(strip);
    attachTitle(label);
    return {strip, label, close};
}

void TFmbase::centreOnScreen() {
    QScreen* s = screen() ? screen() : QGuiApplication::primaryScreen();
    if (!s) return;
    const QRect a = s->availableGeometry();
    move(a.x() + (a.width() - width()) / 2, a.y() + (a.height() - height()) / 2);
}

void TFmbase::centreOnOwner(const QWidget* owner) {
    if (!owner) owner = parentWidget();
    if (!owner || !owner->isVisible()) {
        centreOnScreen();
        return;
    }
    const QRect o = owner->frameGeometry();
    move(o.x() + (o.width() - width()) / 2, o.y() + (o.height() - height()) / 2);
}

TFmbase::~TFmbase() {
    // Ends a modal run still waiting on this window. execModal then finds the window gone through
    // its QPointer and returns the default without touching the members.
    if (m_loop) m_loop->quit();
}

void TFmbase::Maximise() {
    // A second call while maximised does nothing, so ResPos keeps the geometry from before the
    // first Maximise.
    if (BStat) return;
    BStat = true;
    QScreen* s = screen() ? screen() : QGuiApplication::primaryScreen();
    // With no screen at all, the window's own geometry stands for both areas. No task bar is
    // found, and the window stays where it is.
    const QRect whole = s ? s->geometry() : geometry();
    const QRect free = s ? s->availableGeometry() : whole;
    const TMaximised m = maximiseInto(toBounds(whole), toBounds(free));
    _taskdir = m.taskdir;
    ResPos = geometry();
    setGeometry(toRect(m.bounds));
}

void TFmbase::Restore() {
    BStat = false;
    // ResPos is invalid until the first Maximise, so a Restore before that only clears the flag.
    if (ResPos.isValid()) setGeometry(ResPos);
}

void TFmbase::titleDoubleClicked() {}

void TFmbase::attachTitle(QWidget* w) {
    w->installEventFilter(this);
    // -1 marks a title widget. Grips store their Qt::Edge value, which is positive, so eventFilter
    // tells the two kinds apart with one map.
    m_handles.insert(w, -1);
}

void TFmbase::attachGrip(QWidget* grip, Qt::Edge edge) {
    grip->installEventFilter(this);
    m_handles.insert(grip, static_cast<int>(edge));
    grip->setCursor(edge == Qt::LeftEdge || edge == Qt::RightEdge ? Qt::SizeHorCursor : Qt::SizeVerCursor);
    grip->setMouseTracking(true);
}

bool TFmbase::eventFilter(QObject* watched, QEvent* event) {
    const auto it = m_handles.constFind(watched);
    if (it != m_handles.constEnd()) {
        if (*it < 0) return titleEvent(event);
        return gripEvent(static_cast<Qt::Edge>(*it), event);
    }
    return QWidget::eventFilter(watched, event);
}

bool TFmbase::titleEvent(QEvent* event) {
    switch (event->type()) {
        case QEvent::MouseButtonPress: {
            auto* me = static_cast<QMouseEvent*>(event);
            if (me->button() != Qt::LeftButton || BStat) return false;
            QWindow* wh = windowHandle();
            // When the platform takes the move, nothing is tracked. Otherwise the cursor's offset
            // from the window's corner is kept, and MouseMove follows it by hand while not
            // maximised.
            if (wh && wh->startSystemMove()) return true;
            m_moving = true;
            m_moveOffset = me->globalPosition().toPoint() - pos();
            return true;
        }
        case QEvent::MouseMove: {
            auto* me = static_cast<QMouseEvent*>(event);
            if (m_moving && !BStat && (me->buttons() & Qt::LeftButton)) {
                move(me->globalPosition().toPoint() - m_moveOffset);
                return true;
            }
            return false;
        }
        case QEvent::MouseButtonRelease:
            m_moving = false;
            return false;
        case QEvent::MouseButtonDblClick:
            if (static_cast<QMouseEvent*>(event)->button() != Qt::LeftButton) return false;
            m_moving = false;
            titleDoubleClicked();
            return true;
        default:
            return false;
    }
}

bool TFmbase::gripEvent(Qt::Edge edge, QEvent* event) {
    switch (event->type()) {
        case QEvent::MouseButtonPress: {
            auto* me = static_cast<QMouseEvent*>(event);
            if (me->button() != Qt::LeftButton) return false;
            bdown = true;
            QWindow* wh = windowHandle();
            if (wh && wh->startSystemResize(edge)) return true;
            m_sizing = true;
            m_sizeStart = me->globalPosition().toPoint();
            m_sizeGeometry = geometry();
            return true;
        }
        case QEvent::MouseMove: {
            auto* me = static_cast<QMouseEvent*>(event);
            if (!(bdown && m_sizing && (me->buttons() & Qt::LeftButton))) return false;
            const QPoint d = me->globalPosition().toPoint() - m_sizeStart;
            QRect g = m_sizeGeometry;
            const QSize minS = minimumSize();
            // Only the dragged edge moves, clamped against the opposite one. QRect's right() and
            // bottom() are inclusive, so the smallest size is one pixel over minimumSize. For
            // example, a 400-wide window at x 0 with minimum width 300, dragged 150 right by its
            // left edge, stops at left 99 with width 301.
            switch (edge) {
                case Qt::LeftEdge:
                    g.setLeft(std::min(g.left() + d.x(), g.right() - minS.width()));
                    break;
                case Qt::RightEdge:
                    g.setRight(std::max(g.right() + d.x(), g.left() + minS.width()));
                    break;
                case Qt::TopEdge:
                    g.setTop(std::min(g.top() + d.y(), g.bottom() - minS.height()));
                    break;
                case Qt::BottomEdge:
                    g.setBottom(std::max(g.bottom() + d.y(), g.top() + minS.height()));
                    break;
            }
            setGeometry(g);
            return true;
        }
        case QEvent::MouseButtonRelease:
            m_sizing = false;
            return false;
        case QEvent::Leave:
            // Leaving the grip clears bdown only when no manual resize is running, so a fast drag
            // that slips off the grip keeps going.
            if (!m_sizing) bdown = false;
            return false;
        default:
            return false;
    }
}

int TFmbase::execModal(int defaultResult) {
    m_result = defaultResult;
    setWindowModality(Qt::ApplicationModal);
    // Detects whether the window was deleted while the loop ran; in that case m_loop and m_result
    // must not be touched.
    QPointer<TFmbase> self(this);
    show();
    raise();
    activateWindow();
    QEventLoop loop;
    m_loop = &loop;
    loop.exec(QEventLoop::DialogExec);
    if (!self) return defaultResult;
    m_loop = nullptr;
    return m_result;
}

void TFmbase::done(int result) {
    // The result is stored before closing, so execModal returns it once closeEvent ends the loop.
    m_result = result;
    close();
}

void TFmbase::endModal() {
    if (m_loop) m_loop->quit();
}

void TFmbase::closeEvent(QCloseEvent* event) {
    QWidget::closeEvent(event);
    if (event->isAccepted()) {
        emit finished(m_result);
        endModal();
    }
}

void TFmbase::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    // A modal run also ends when the window is hidden without a close.
    if (m_loop && !isVisible()) endModal();
}

}  // namespace cf
