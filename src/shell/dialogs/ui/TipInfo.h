#pragma once
// The fading tip: a small rounded panel that fades in over the main window,
// shows a short text for a given time and fades out. The panel grows to fit
// its text. One tip window lives for
// the whole run and is reused; a new tip interrupts the one on screen.

#include <QFont>
#include <QPointer>
#include <QRect>
#include <QString>
#include <QWidget>

class QGraphicsOpacityEffect;
class QLabel;
class QPropertyAnimation;
class QTimer;

namespace cf {

// Where the panel goes in the tip window for a text in the tip's font: the
// standard 192 × 71 panel for a short text; a longer line widens it (up to
// 420 pixels), more lines make it taller, and a word wider than the widest
// panel (a long address) is shown with its middle cut ("…"). The text is
// what the tip shows.
struct TipGeometry {
    QString text;
    QRect panel;
    QSize window;
};
TipGeometry tipGeometry(const QString& text, const QFont& font);

class Tfmtipinfo : public QWidget {
    Q_OBJECT
public:
    // anchor: the window the tip is centred on (the main window).
    explicit Tfmtipinfo(QWidget* anchor = nullptr);
    ~Tfmtipinfo() override;

    void setAnchor(QWidget* anchor) { m_anchor = anchor; }
    // Starts the tip: fade in (0.2 s), show the text for ms, fade out.
    void ShowTip(const QString& text, int ms);

    // 0 fading in, 1 showing or fading out.
    int tag() const { return m_tag; }
    qreal panelOpacity() const;

    // The window used by the free function ShowTip: the one made last (the
    // program makes one at start), or one made on first use.
    static Tfmtipinfo* instance();

    QWidget* Rectangle1;
    QLabel* txtinfo;
    QGraphicsOpacityEffect* opacity;
    QPropertyAnimation* fani;
    QTimer* Timer1;

private:
    void faniFinish();
    void Timer1Timer();

    QPointer<QWidget> m_anchor;
    QWidget* m_layer = nullptr;
    int m_tag = 1;
};

// Shows a tip in the program's tip window.
void ShowTip(const QString& text, int ms);

}  // namespace cf
