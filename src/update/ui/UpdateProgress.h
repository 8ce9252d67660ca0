#pragma once
// The progress window of the update, `Tfmuppro`: borderless, always on top,
// centred on its owner, moved by its title strip "乘风趋势 - 在线升级"; the
// text "检测到新版本，正在下载文件，请稍后...", the bar `ProgressBar1`, the
// red note and the close button `btnclose`. It frees itself when closed.

#include "shell/dialogs/ui/Fmbase.h"

class QLabel;
class QProgressBar;
class QToolButton;

namespace cf {

class Tfmuppro : public TFmbase {
    Q_OBJECT
public:
    explicit Tfmuppro(QWidget* owner = nullptr);

    QLabel* txtcaption;
    QToolButton* btnclose;
    QLabel* lblinfo;
    QProgressBar* ProgressBar1;
    QLabel* lblnote;
};

}  // namespace cf
