/*
 * Builds the options dialog from the parts list. Parts are grouped into pages by title, and each
 * page gets a widget in the stack and a checkable button on the left. The confirm and cancel
 * buttons end the dialog with ResultOk or ResultCancel. SetTab is the one path that changes the
 * visible page, and it keeps the button states, their skin and m_current in step. readSettings and
 * writeSettings pass straight through to every part, in list order.
 */
#include "shell/options/ui/OptionsDialog.h"

#include "shell/options/ui/OptionsPage.h"

#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QStackedWidget>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

namespace cf {

namespace {

constexpr int kTitleHeight = 30;
constexpr int kButtonsWidth = 130;
constexpr int kBottom = 52;

// Changing a dynamic property does not restyle a widget by itself; unpolish and polish make style
// sheet rules that select on the skin property apply again.
void setSkin(QWidget* w, const char* skin) {
    w->setProperty("skin", QString::fromLatin1(skin));
    w->style()->unpolish(w);
    w->style()->polish(w);
    w->update();
}

}  // namespace

int Tfmoption::fixedPageNumber(const QString& title) {
    if (title == QStringLiteral("常规设置")) return 0;
    if (title == QStringLiteral("计划任务")) return 1;
    if (title == QStringLiteral("版权信息")) return 4;
    return -1;
}

Tfmoption::Tfmoption(const std::vector<IOptionsPage*>& parts, QWidget* owner) : TFmbase(owner), m_parts(parts) {
    setObjectName(QStringLiteral("fmoption"));
    setWindowTitle(QStringLiteral("参数设置"));
    setAttribute(Qt::WA_StyledBackground);
    setProperty("skin", QStringLiteral("dialog"));
    setFixedSize(ClientWidth, ClientHeight);

    // The caption shows the form's caption.
    const TitleStrip title = buildDialogTitle(windowTitle(), kTitleHeight);
    txtcaption = title.title;
    txtcaption->setObjectName(QStringLiteral("txtcaption"));
    closebtn = title.close;

    rcbtns = new QWidget(this);
    rcbtns->setObjectName(QStringLiteral("rcbtns"));
    rcbtns->setAttribute(Qt::WA_StyledBackground);
    // The button column sits under the title strip: x 1, y 30, 130 wide and 377 - 30 - 1 = 346
    // high.
    rcbtns->setGeometry(1, kTitleHeight, kButtonsWidth, ClientHeight - kTitleHeight - 1);
    auto* bl = new QVBoxLayout(rcbtns);
    bl->setContentsMargins(10, 12, 10, 12);
    bl->setSpacing(6);

    pages = new QStackedWidget(this);
    pages->setObjectName(QStringLiteral("laypages"));
    // The page area is right of the buttons and above the bottom row: x 142, y 40, 598 - 130 - 24
    // = 444 wide and 377 - 30 - 10 - 52 = 285 high.
    pages->setGeometry(kButtonsWidth + 12, kTitleHeight + 10, ClientWidth - kButtonsWidth - 24,
                       ClientHeight - kTitleHeight - 10 - kBottom);

    // Pages by number: the fixed ones, then the others in the order of
    // their first part.
    std::map<int, std::vector<IOptionsPage*>> byPage;
    std::map<int, QString> titles;
    std::map<QString, int> others;
    int next = 5;
    for (IOptionsPage* part : m_parts) {
        const QString t = part->pageTitle();
        // Other titles are numbered from 5 in order of first appearance. For parts titled 常规设置, A,
        // 版权信息, A, B the pages are 0, 5 (both A parts), 4 and 6, and because the map iterates by
        // number their buttons come out as 0, 4, 5, 6.
        int n = fixedPageNumber(t);
        if (n < 0) {
            auto it = others.find(t);
            n = it != others.end() ? it->second : (others[t] = next++);
        }
        byPage[n].push_back(part);
        titles[n] = t;
    }
    for (auto& [n, list] : byPage) {
        auto* widget = new QWidget(pages);
        widget->setObjectName(QStringLiteral("laytab%1").arg(n));
        auto* pl = new QVBoxLayout(widget);
        pl->setContentsMargins(8, 6, 8, 6);
        pl->setSpacing(12);
        for (IOptionsPage* part : list)
            if (QWidget* w = part->createPage(widget)) pl->addWidget(w);
        pl->addStretch(1);
        pages->addWidget(widget);

        auto* button = new QToolButton(rcbtns);
        // Names and tags count from 1, so page 0 gets btnrb1 with tag 1.
        button->setObjectName(QStringLiteral("btnrb%1").arg(n + 1));
        button->setProperty("tag", n + 1);
        button->setText(titles[n]);
        button->setToolButtonStyle(Qt::ToolButtonTextOnly);
        button->setCheckable(true);
        button->setAutoExclusive(true);
        button->setFixedSize(kButtonsWidth - 20, 32);
        button->setProperty("skin", QStringLiteral("opbtn"));
        bl->addWidget(button);
        // The tag selects the page: page number = tag - 1.
        connect(button, &QToolButton::clicked, this, [this, button] { SetTab(button->property("tag").toInt() - 1); });
        m_pages[n] = {button, widget};
    }
    bl->addStretch(1);

    BitmapButton1 = new QPushButton(QStringLiteral("确 定"), this);
    BitmapButton1->setObjectName(QStringLiteral("BitmapButton1"));
    BitmapButton2 = new QPushButton(QStringLiteral("取 消"), this);
    BitmapButton2->setObjectName(QStringLiteral("BitmapButton2"));
    // Both buttons share one row at y 377 - 42 = 335; confirm is at x 598 - 12 - 160 - 10 = 416
    // and cancel at x 506, 10 pixels apart.
    const int by = ClientHeight - 14 - 28;
    BitmapButton1->setGeometry(ClientWidth - 12 - 2 * 80 - 10, by, 80, 28);
    BitmapButton2->setGeometry(ClientWidth - 12 - 80, by, 80, 28);
    for (QPushButton* b : {BitmapButton1, BitmapButton2}) {
        b->setProperty("skin", QStringLiteral("dlgbtn"));
        b->setAutoDefault(false);
    }
    connect(BitmapButton1, &QPushButton::clicked, this, [this] { done(ResultOk); });
    connect(BitmapButton2, &QPushButton::clicked, this, [this] { done(ResultCancel); });
    connect(closebtn, &QToolButton::clicked, this, [this] { done(ResultCancel); });

    // The lowest-numbered page is shown first, until a later SetTab changes it.
    if (!m_pages.empty()) SetTab(m_pages.begin()->first);
}

void Tfmoption::SetTab(int page) {
    const auto it = m_pages.find(page);
    // An unknown number leaves the shown page and the button states as they were.
    if (it == m_pages.end()) return;
    // The chosen button looks pressed, every other one not.
    for (auto& [n, p] : m_pages) {
        p.button->setChecked(n == page);
        setSkin(p.button, n == page ? "opbtn2" : "opbtn");
    }
    pages->setCurrentWidget(it->second.widget);
    m_current = page;
}

std::vector<int> Tfmoption::pageNumbers() const {
    std::vector<int> v;
    for (const auto& [n, p] : m_pages) v.push_back(n);
    return v;
}

QToolButton* Tfmoption::pageButton(int page) const {
    const auto it = m_pages.find(page);
    return it == m_pages.end() ? nullptr : it->second.button;
}

QWidget* Tfmoption::pageWidget(int page) const {
    const auto it = m_pages.find(page);
    return it == m_pages.end() ? nullptr : it->second.widget;
}

void Tfmoption::readSettings(const TMyPara& para) {
    // This uses the dialog's own copy of the list, taken when it was constructed.
    for (IOptionsPage* part : m_parts) part->readSettings(para);
}

void Tfmoption::writeSettings(TMyPara& para) {
    for (IOptionsPage* part : m_parts) part->writeSettings(para);
}

void Tfmoption::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape) {
        done(ResultCancel);
        return;
    }
    TFmbase::keyPressEvent(event);
}

}  // namespace cf
