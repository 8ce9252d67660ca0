/*
 * Builds the fixed-size, always-on-top progress window that the update controller shows. It holds
 * a title strip with a close button, an info label, a progress bar and a note, placed by hand
 * below the title. The controller sets the bar's range and value.
 */
#include "update/ui/UpdateProgress.h"

#include <QLabel>
#include <QProgressBar>
#include <QToolButton>

namespace cf {

namespace {
constexpr int kWidth = 380;
constexpr int kHeight = 150;
constexpr int kTitleHeight = 30;
}  // namespace

Tfmuppro::Tfmuppro(QWidget* owner) : TFmbase(owner, Qt::WindowStaysOnTopHint) {
    setObjectName(QStringLiteral("fmuppro"));
    setWindowTitle(QStringLiteral("乘风趋势 - 在线升级"));
    setAttribute(Qt::WA_StyledBackground);
    // Closing deletes the window, which the controller's guarded pointer then sees as null.
    setAttribute(Qt::WA_DeleteOnClose);
    setProperty("skin", QStringLiteral("dialog"));
    setFixedSize(kWidth, kHeight);

    const TitleStrip title = buildDialogTitle(QStringLiteral("乘风趋势 - 在线升级"), kTitleHeight);
    txtcaption = title.title;
    txtcaption->setObjectName(QStringLiteral("txtcaption"));
    btnclose = title.close;
    btnclose->setObjectName(QStringLiteral("btnclose"));

    lblinfo = new QLabel(QStringLiteral("检测到新版本，正在下载文件，请稍后..."), this);
    lblinfo->setObjectName(QStringLiteral("lblinfo"));
    // Children sit 24 pixels in from each side, so each is 380 − 48 = 332 wide, stacked from y 46.
    lblinfo->setGeometry(24, kTitleHeight + 16, kWidth - 48, 22);

    ProgressBar1 = new QProgressBar(this);
    ProgressBar1->setObjectName(QStringLiteral("ProgressBar1"));
    ProgressBar1->setGeometry(24, kTitleHeight + 44, kWidth - 48, 18);
    ProgressBar1->setTextVisible(false);
    // An empty range shows a busy bar until the first size arrives.
    ProgressBar1->setRange(0, 0);

    lblnote = new QLabel(QStringLiteral("优化运行效率，修复部分bug，添加新功能"), this);
    lblnote->setObjectName(QStringLiteral("lblnote"));
    lblnote->setProperty("role", QStringLiteral("warning"));
    lblnote->setGeometry(24, kTitleHeight + 74, kWidth - 48, 22);

    connect(btnclose, &QToolButton::clicked, this, &QWidget::close);
    centreOnOwner();
}

}  // namespace cf
