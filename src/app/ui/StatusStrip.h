#pragma once
// The main window's status strip `laystatus`: the data-service state, the
// version line and the buttons 计划关机, 参数设置, the sound toggle and
// 检测更新. It only shows and reports; the main window wires the buttons.

#include <QWidget>

class QLabel;
class QToolButton;

namespace cf {

class TStatusStrip : public QWidget {
    Q_OBJECT
public:
    explicit TStatusStrip(QWidget* parent);

    // "服务连接中" (green) or "服务未连接" (red).
    void setServiceState(bool connected);
    void setVersionLine(const QString& text);
    // The sound toggle's look: "关闭声音" while sounds play, "打开声音" muted.
    void setSoundOn(bool on);

signals:
    void optionsClicked();
    void soundClicked();
    void updateClicked();

private:
    QLabel* imgmode;
    QLabel* txtmode;
    QLabel* txtverinfo;
    QToolButton* btnsound;
};

}  // namespace cf
