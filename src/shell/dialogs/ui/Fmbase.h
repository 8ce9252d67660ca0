#pragma once
// The base of the program's borderless windows. What a window frame would
// give is built in here: moving by the title strip, resizing by thin grips,
// maximising into the free screen area beside the task bar and restoring, and
// running the window modally with a result.

#include "shell/dialogs/WindowLayout.h"

#include <QHash>
#include <QPoint>
#include <QRect>
#include <QWidget>

class QEventLoop;
class QLabel;
class QToolButton;

namespace cf {

class TFmbase : public QWidget {
    Q_OBJECT
public:
    explicit TFmbase(QWidget* parent = nullptr, Qt::WindowFlags extraFlags = {});
    ~TFmbase() override;

    // Fills the free area of the window's screen beside the task bar (the
    // whole free area when no single task bar is found) after saving the
    // bounds in ResPos. Does nothing while already maximised.
    void Maximise();
    // Puts the window back to the bounds saved by Maximise.
    void Restore();

    // Pressing w starts moving the window (not while maximised); a double
    // click on it calls titleDoubleClicked(), which does nothing unless the
    // window gives it a meaning (the main window maximises and restores).
    void attachTitle(QWidget* w);
    // Pressing the grip starts resizing the window from that edge.
    void attachGrip(QWidget* grip, Qt::Edge edge);

    // The title strip of a small dialog: a strip of the given height across
    // the top with the title label `lbtitle` and the close button `closebtn`,
    // both attached for moving.
    struct TitleStrip {
        QWidget* strip;
        QLabel* title;
        QToolButton* close;
    };
    TitleStrip buildDialogTitle(const QString& title, int height);
    // Centres the window on the free area of its screen.
    void centreOnScreen();
    // Centred on its owner's frame: `owner`, else the parent widget; on the
    // screen when there is none or it is not visible.
    void centreOnOwner(const QWidget* owner = nullptr);

    // Shows the window application-modal and returns once it has closed: the
    // value given to done(), or defaultResult when it was closed otherwise.
    int execModal(int defaultResult);
    // Sets the result and closes the window.
    void done(int result);
    int modalResult() const { return m_result; }
    bool isRunningModal() const { return m_loop != nullptr; }

    QRect ResPos;               // the bounds to restore
    int _taskdir = TaskBottom;  // where the task bar was found
    bool BStat = false;         // maximised by Maximise
    bool bdown = false;         // a resize grip is pressed

signals:
    // The window has closed (after execModal, with its result).
    void finished(int result);

protected:
    // Default: nothing (a dialog's title strip only moves it).
    virtual void titleDoubleClicked();
    bool eventFilter(QObject* watched, QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    bool titleEvent(QEvent* event);
    bool gripEvent(Qt::Edge edge, QEvent* event);
    void endModal();

    // The title controls (-1) and grips (their edge) this window watches.
    QHash<const QObject*, int> m_handles;
    QEventLoop* m_loop = nullptr;
    int m_result = 0;
    // Moving and resizing by hand where the system's commands are not
    // available (no window manager).
    bool m_moving = false;
    QPoint m_moveOffset;
    bool m_sizing = false;
    QPoint m_sizeStart;
    QRect m_sizeGeometry;
};

}  // namespace cf
