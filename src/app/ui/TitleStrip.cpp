/*
 * Builds the fixed-height title strip: a column with the 34-pixel caption row above the two
 * places, and on its right a 6-pixel grip that the window uses to resize from its right edge. The
 * logo, the caption and two spacer labels are registered with the window as title areas, so
 * dragging them moves it. Each button click is relayed as a strip signal, and the setters only
 * change the toggles' texts, icons and tips.
 */
#include "app/ui/TitleStrip.h"

#include "shell/dialogs/ui/Fmbase.h"
#include "shell/dialogs/ui/Skin.h"
#include "app/ui/StripParts.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>
#include <QVBoxLayout>

namespace cf {

namespace {
// This is the whole strip's height: the 34-pixel caption row plus the places row, which takes what
// is left.
constexpr int kTopHeight = 123;
}

TTitleStrip::TTitleStrip(TFmbase* window) : QWidget(window) {
    setObjectName(QStringLiteral("topbox"));
    setAttribute(Qt::WA_StyledBackground);
    setFixedHeight(kTopHeight);
    auto* outer = new QHBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    auto* col = new QVBoxLayout;
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(0);
    // Stretch 1 gives the column all of the strip's width except the grip's.
    outer->addLayout(col, 1);
    auto* layout3 = strip::grip(this, QStringLiteral("Layout3"));
    outer->addWidget(layout3);
    // RightEdge tells the window to resize from its right side when this grip is dragged.
    window->attachGrip(layout3, Qt::RightEdge);

    // The caption row: three title labels to move the window by, then the
    // buttons.
    auto* row = new QHBoxLayout;
    row->setContentsMargins(8, 0, 0, 0);
    row->setSpacing(2);
    auto* label1 = new QLabel(this);
    label1->setObjectName(QStringLiteral("Label1"));
    label1->setPixmap(skinPixmap(QStringLiteral("logo"), QSize(22, 22)));
    label1->setFixedWidth(28);
    txtcaption = new QLabel(this);
    txtcaption->setObjectName(QStringLiteral("txtcaption"));
    auto* label2 = new QLabel(this);
    label2->setObjectName(QStringLiteral("Label2"));
    auto* label3 = new QLabel(this);
    label3->setObjectName(QStringLiteral("Label3"));
    label3->setFixedWidth(12);
    row->addWidget(label1);
    row->addWidget(txtcaption);
    // label2 takes all the spare width between the caption and the text buttons, so the buttons
    // sit at the right and the drag surface is as wide as possible.
    row->addWidget(label2, 1);
    for (QWidget* w : {static_cast<QWidget*>(label1), static_cast<QWidget*>(txtcaption), static_cast<QWidget*>(label2),
                       static_cast<QWidget*>(label3)}) {
        w->setFixedHeight(34);
        // Each of the four labels is registered as a title area, so a drag on any of them moves
        // the borderless window.
        window->attachTitle(w);
    }

    btntop = strip::textButton(this, QStringLiteral("btntop"), QStringLiteral("pin"), QStringLiteral("窗口置顶"),
                               QStringLiteral("topbtn"));
    auto* sysjybtn = strip::textButton(this, QStringLiteral("sysjybtn"), QStringLiteral("chat"),
                                       QStringLiteral("意见建议"), QStringLiteral("topbtn"));
    auto* sysmenubtn = strip::textButton(this, QStringLiteral("sysmenubtn"), QStringLiteral("menu"),
                                         QStringLiteral("菜单"), QStringLiteral("topbtn"));
    auto* minbtn = makeTitleButton(this, QStringLiteral("minbtn"), QStringLiteral("minbtn"), QStringLiteral("最小化"));
    maxbtn = makeTitleButton(this, QStringLiteral("maxbtn"), QStringLiteral("maxbtn"), QStringLiteral("最大化"));
    auto* closebtn =
        makeTitleButton(this, QStringLiteral("closebtn"), QStringLiteral("closebtn"), QStringLiteral("关闭"));
    // The extra skin property lets the style sheet style the close button apart from the other two
    // window buttons.
    closebtn->setProperty("skin", QStringLiteral("closebtn"));
    for (QToolButton* b : {btntop, sysjybtn, sysmenubtn}) row->addWidget(b);
    row->addWidget(label3);
    // AlignTop keeps the window buttons against the top edge of the 34-pixel row.
    for (QToolButton* b : {minbtn, maxbtn, closebtn}) row->addWidget(b, 0, Qt::AlignTop);
    col->addLayout(row);

    connect(btntop, &QToolButton::clicked, this, &TTitleStrip::topClicked);
    connect(sysjybtn, &QToolButton::clicked, this, &TTitleStrip::supportClicked);
    connect(sysmenubtn, &QToolButton::clicked, this, &TTitleStrip::menuClicked);
    connect(minbtn, &QToolButton::clicked, this, &TTitleStrip::minimiseClicked);
    connect(maxbtn, &QToolButton::clicked, this, &TTitleStrip::maximiseClicked);
    connect(closebtn, &QToolButton::clicked, this, &TTitleStrip::closeClicked);

    // The places of the draw header and the user panel; their features fill
    // them.
    auto* places = new QHBoxLayout;
    places->setContentsMargins(10, 4, 4, 10);
    places->setSpacing(10);
    laydraw = new QWidget(this);
    laydraw->setObjectName(QStringLiteral("laydraw"));
    laydraw->setAttribute(Qt::WA_StyledBackground);
    places->addWidget(laydraw, 1);
    layuser = new QWidget(this);
    layuser->setObjectName(QStringLiteral("layuser"));
    layuser->setAttribute(Qt::WA_StyledBackground);
    // The user panel keeps 280 pixels, and the draw header, with stretch 1, takes the rest of the
    // width.
    layuser->setFixedWidth(280);
    places->addWidget(layuser);
    // Stretch 1 gives the places row the height left under the caption row: 123 - 34 = 89 pixels,
    // of which the 4 and 10 pixel margins leave 75 for the two places.
    col->addLayout(places, 1);
}

void TTitleStrip::setCaption(const QString& text) {
    txtcaption->setText(text);
}

void TTitleStrip::setOnTop(bool on) {
    const QString text = on ? QStringLiteral("取消置顶") : QStringLiteral("窗口置顶");
    btntop->setText(text);
    btntop->setToolTip(text);
    // The icon swaps together with the text, so the button always shows what a click will do.
    btntop->setIcon(skinIcon(on ? QStringLiteral("pinned") : QStringLiteral("pin")));
}

void TTitleStrip::setMaximised(bool on) {
    // While maximised, the button shows the restore icon and tip.
    maxbtn->setIcon(skinIcon(on ? QStringLiteral("resbtn") : QStringLiteral("maxbtn")));
    maxbtn->setToolTip(on ? QStringLiteral("还原") : QStringLiteral("最大化"));
}

}  // namespace cf
