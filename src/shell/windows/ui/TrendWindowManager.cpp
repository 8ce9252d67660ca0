#include "shell/windows/ui/TrendWindowManager.h"

#include "history/HisManager.h"
#include "shell/dialogs/ui/MsgBox.h"
#include "shell/dialogs/ui/Skin.h"
#include "shell/settings/ui/SettingsStore.h"
#include "shell/ui/ClientContext.h"
#include "shell/windows/WindowArrange.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QMenu>
#include <QScreen>
#include <QToolButton>
#include <QWidget>

namespace cf {

namespace {

const QString kNoWindow = QStringLiteral("当前还没有趋势图窗口！");

QToolButton* barButton(QWidget* parent, const char* name, const QString& icon, const QString& tip) {
    auto* b = new QToolButton(parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setIcon(skinIcon(icon));
    b->setIconSize(QSize(16, 16));
    b->setToolTip(tip);
    b->setAutoRaise(true);
    b->setFocusPolicy(Qt::NoFocus);
    b->setCursor(Qt::PointingHandCursor);
    return b;
}

}  // namespace

TTrendWindowManager::TTrendWindowManager(IClientContext& ctx, QObject* parent)
    : QObject(parent), m_ctx(ctx), pnlplay(ctx.region(IClientContext::Region::PlayPanel)) {
    setObjectName(QStringLiteral("windows"));
    buildToolBar();
    // Embedded windows fill the play panel, whatever its size.
    pnlplay->installEventFilter(this);
}

TTrendWindowManager::~TTrendWindowManager() {
    if (pnlplay) pnlplay->removeEventFilter(this);
    CloseAllWin();
}

void TTrendWindowManager::buildToolBar() {
    auto* bar = new QWidget;
    bar->setObjectName(QStringLiteral("laywinbar"));
    auto* row = new QHBoxLayout(bar);
    row->setContentsMargins(4, 0, 4, 0);
    row->setSpacing(2);
    btnpre = barButton(bar, "btnpre", QStringLiteral("prevwin"), QStringLiteral("上一窗口"));
    btnwin = barButton(bar, "btnwin", QStringLiteral("screens"), QStringLiteral("多屏显示"));
    btnlist = barButton(bar, "btnlist", QStringLiteral("winlist"), QStringLiteral("窗口列表"));
    btnnext = barButton(bar, "btnnext", QStringLiteral("nextwin"), QStringLiteral("下一个窗口"));
    row->addStretch();
    for (QToolButton* b : {btnpre, btnwin, btnlist, btnnext}) row->addWidget(b);
    m_ctx.fillRegion(IClientContext::Region::WindowBar, bar);

    popwin = new QMenu(bar);
    popwin->setObjectName(QStringLiteral("popwin"));
    auto add = [this](const char* name, const QString& text) {
        QAction* a = popwin->addAction(text);
        a->setObjectName(QString::fromLatin1(name));
        return a;
    };
    QAction* n4 = add("N4", QStringLiteral("横铺显示"));
    QAction* n6 = add("N6", QStringLiteral("浮窗显示"));
    QAction* n5 = add("N5", QStringLiteral("内嵌显示"));
    popwin->addSeparator();
    QAction* n8 = add("N8", QStringLiteral("关闭所有窗口"));
    connect(n4, &QAction::triggered, this, [this] { ArrangeWin(1); });
    connect(n6, &QAction::triggered, this, [this] { ArrangeWin(2); });
    connect(n5, &QAction::triggered, this, [this] { ArrangeWin(0); });
    connect(n8, &QAction::triggered, this, &TTrendWindowManager::closeAllWithConfirm);

    PopWinlist = new QMenu(bar);
    PopWinlist->setObjectName(QStringLiteral("PopWinlist"));

    connect(btnpre, &QToolButton::clicked, this, &TTrendWindowManager::btnpreClick);
    connect(btnnext, &QToolButton::clicked, this, &TTrendWindowManager::btnnextClick);
    connect(btnlist, &QToolButton::clicked, this, &TTrendWindowManager::btnlistClick);
    connect(btnwin, &QToolButton::clicked, this,
            [this] { popwin->popup(btnwin->mapToGlobal(QPoint(0, btnwin->height()))); });
}

void TTrendWindowManager::addBarButton(QToolButton* button) {
    if (auto* row = qobject_cast<QHBoxLayout*>(btnnext->parentWidget()->layout())) row->addWidget(button);
}

// --- The list -----------------------------------------------------------------

void TTrendWindowManager::prune() {
    std::erase_if(SLWin, [](const QPointer<TfrmMain2>& w) { return w.isNull(); });
}

std::vector<TfrmMain2*> TTrendWindowManager::listed() const {
    std::vector<TfrmMain2*> out;
    for (const auto& w : SLWin)
        if (w && !w->bClose) out.push_back(w.data());
    return out;
}

TfrmMain2* TTrendWindowManager::window(int whandle) const {
    for (const auto& w : SLWin)
        if (w && w->Tag == whandle) return w.data();
    return nullptr;
}

TfrmMain2* TTrendWindowManager::NewTrendWin() {
    const int n = ++iMaxWinCount;
    auto* w = new TfrmMain2(m_ctx.history(), switches, pnlplay);
    w->embedIn(pnlplay);
    const TSettingsStore& s = m_ctx.settings();
    switches.ShowAvgLines = s.get(settings::keys::showpj);
    switches.ShowAxisLines = s.get(settings::keys::showzb);
    w->setSwitchChecks(switches.ShowAvgLines, switches.ShowAxisLines);
    w->setObjectName(QStringLiteral("fmaink%1").arg(n));
    w->setWindowTitle(QStringLiteral("窗口-%1").arg(n));
    w->Tag = n;
    connect(w, &TfrmMain2::activated, this, &TTrendWindowManager::SetActiveWin);
    connect(w, &TfrmMain2::closedForGood, this, &TTrendWindowManager::DelWin);
    SLWin.emplace_back(w);
    iActiveWin = n;
    return w;
}

TfrmMain2* TTrendWindowManager::GetTargetWin() {
    // The first window the panel owns, in creation order, whatever its
    // layout and whether it is shown.
    for (TfrmMain2* w : listed()) return w;
    return NewTrendWin();
}

void TTrendWindowManager::ActivateWin(TfrmMain2* w) {
    if (!w) return;
    iCursorWin = w->Tag;
    w->ShowMe();
    emit statsSourceChanged(w);
}

void TTrendWindowManager::SetActiveWin(int whandle) {
    iActiveWin = whandle;
}

void TTrendWindowManager::DelWin(int whandle) {
    std::erase_if(SLWin, [whandle](const QPointer<TfrmMain2>& w) { return !w || w->Tag == whandle; });
}

QRect TTrendWindowManager::screenRect() const {
    QScreen* screen = m_ctx.mainWidget()->screen();
    return screen ? screen->geometry() : QRect(0, 0, 1920, 1080);
}

void TTrendWindowManager::ArrangeWin(int mode) {
    const std::vector<TfrmMain2*> wins = listed();
    const QRect screen = screenRect();
    if (mode == 0) {
        for (TfrmMain2* w : wins) {
            w->embedIn(pnlplay);
            w->show();
        }
        return;
    }
    if (mode == 1) iCursorWin = 0;
    const std::vector<TWinBounds> bounds = mode == 1 ? TileBounds(int(wins.size()), screen.width(), screen.height())
                                                     : FloatBounds(int(wins.size()), screen.width(), screen.height());
    for (std::size_t i = 0; i < wins.size(); ++i) {
        const TWinBounds& b = bounds[i];
        wins[i]->floatAt(QRect(screen.x() + b.x, screen.y() + b.y, b.w, b.h));
        wins[i]->ShowMe();
    }
}

void TTrendWindowManager::CloseAllWin() {
    // Freed directly: their own question and close handling do not run.
    std::vector<QPointer<TfrmMain2>> all;
    all.swap(SLWin);
    for (auto& w : all) delete w.data();
}

void TTrendWindowManager::closeAllWithConfirm() {
    if (m_ctx.showMessage(QStringLiteral("确定要关闭所有趋势窗口吗？"), QStringLiteral("提示"), 4) ==
        Tfmmsg::ResultOther)
        return;
    CloseAllWin();
}

void TTrendWindowManager::RefreshAllWin() {
    prune();
    for (TfrmMain2* w : listed()) {
        w->RefData();
        if (w->Tag == iActiveWin) emit statsSourceChanged(w);
    }
    emit windowsRefreshed();
}

void TTrendWindowManager::forwardKey(const QString& text) {
    for (TfrmMain2* w : listed())
        if (w->Tag == iActiveWin) w->FormKeyPress(text);
}

// --- The tool bar ---------------------------------------------------------------

QString TTrendWindowManager::listCaption(const QString& caption) {
    return caption.size() > 20 ? caption.left(20) + QStringLiteral("...") : caption;
}

void TTrendWindowManager::btnlistClick() {
    prune();
    if (SLWin.empty()) {
        m_ctx.showTip(kNoWindow, 1500);
        return;
    }
    PopWinlist->clear();
    for (std::size_t i = 0; i < SLWin.size(); ++i) {
        QAction* a = PopWinlist->addAction(listCaption(SLWin[i]->windowTitle()));
        connect(a, &QAction::triggered, this, [this, i] {
            if (i < SLWin.size() && SLWin[i]) ActivateWin(SLWin[i].data());
        });
    }
    PopWinlist->popup(btnlist->mapToGlobal(QPoint(-50, btnlist->height())));
}

void TTrendWindowManager::btnnextClick() {
    stepWindow(true);
}

void TTrendWindowManager::btnpreClick() {
    stepWindow(false);
}

void TTrendWindowManager::stepWindow(bool forward) {
    prune();
    if (SLWin.empty()) return m_ctx.showTip(kNoWindow, 1500);
    std::vector<int> numbers;
    numbers.reserve(SLWin.size());
    for (const auto& w : SLWin) numbers.push_back(w->Tag);
    const int i = forward ? NextWindowIndex(numbers, iCursorWin) : PrevWindowIndex(numbers, iCursorWin);
    if (i < 0)
        return m_ctx.showTip(forward ? QStringLiteral("已到最后一个窗口！") : QStringLiteral("已到最前一个窗口！"), 1500);
    ActivateWin(SLWin[std::size_t(i)].data());
}

void TTrendWindowManager::openStartWindow() {
    std::vector<std::string> numbers;
    for (int a = 0; a < 5; ++a)
        for (int b = 0; b < 5; ++b)
            for (int c = 0; c < 5; ++c) numbers.push_back({char('0' + a), char('0' + b), char('0' + c)});
    TfrmMain2* w = GetTargetWin();
    w->setTitle(QStringLiteral("三星 后三 直选 125注"));
    w->setWindowTitle(QStringLiteral("三星 后三 直选"));
    w->SetShowData(3, 3, numbers, false);
    ActivateWin(w);
}

// --- Events ---------------------------------------------------------------------

bool TTrendWindowManager::eventFilter(QObject* watched, QEvent* e) {
    if (watched == pnlplay && e->type() == QEvent::Resize) {
        for (TfrmMain2* w : listed())
            if (w->isEmbedded()) w->setGeometry(pnlplay->rect());
    }
    return QObject::eventFilter(watched, e);
}

}  // namespace cf
