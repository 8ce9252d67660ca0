/*
 * Builds a trend window from a strip of labels across the top, a popup menu and a chart child
 * below them, and owns the data file that the series are built from. Each load method stores its
 * parameters unless it is refreshing, has the data file build the series, and then calls loaded,
 * which resets the page, marks the indicators stale and rebuilds the information line. Paging,
 * cursor and zoom requests go through TTrendPage, and the change flags it returns are passed to
 * apply, which repaints the chart and/or updates the draw label. Indicators are computed lazily:
 * the event filter asks for them just before the chart handles a paint event. Clicks, keys and the
 * mouse move the selected draw, and a close request only hides the window unless it was confirmed.
 */
#include "trend/ui/TrendWindow.h"

#include "history/HisManager.h"
#include "platform/FileIo.h"
#include "platform/Utf8.h"
#include "shell/dialogs/ui/MenuItems.h"
#include "shell/dialogs/ui/MsgBox.h"
#include "shell/dialogs/ui/TipInfo.h"
#include "stats/PercentText.h"
#include "trend/SeriesCsv.h"
#include "trend/ui/TrendChart.h"

#include <QAction>
#include <QApplication>
#include <QBuffer>
#include <QFileDialog>
#include <QClipboard>
#include <QCloseEvent>
#include <QCursor>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>

namespace cf {

namespace {

// The widest the title label may become, and the starting x of "复制号码" (kTitleWidth + 24) before
// layoutTopStrip first runs.
constexpr int kTitleWidth = 281;

// The object name matters: eventFilter tells clicks apart by it. The tooltip is set only when one
// is given, and link labels get a hand cursor; installing the filter is left to the caller.
QLabel* label(QWidget* parent, const char* name, const QString& text, const QString& tip = {}, bool link = false) {
    auto* l = new QLabel(text, parent);
    l->setObjectName(QString::fromLatin1(name));
    if (!tip.isEmpty()) l->setToolTip(tip);
    if (link) l->setCursor(Qt::PointingHandCursor);
    return l;
}

}  // namespace

// The default asker opens a Qt save dialog; setSavePathAsker can replace it, for example so tests
// can answer without a dialog.
TfrmMain2::TfrmMain2(const THisManager& his, TTrendSwitches& switches, QWidget* parent)
    : QWidget(parent, Qt::FramelessWindowHint),
      m_his(his),
      m_switches(switches),
      m_askSavePath([](QWidget* owner, const QString& suggested, const QString& filter) {
          return QFileDialog::getSaveFileName(owner, QString(), suggested, filter);
      }) {
    setProperty("skin", QStringLiteral("trend"));
    // Without this attribute a plain QWidget does not paint a style-sheet background, which the
    // "skin" property above is there to select.
    setAttribute(Qt::WA_StyledBackground);
    setFocusPolicy(Qt::StrongFocus);
    setMinimumSize(kMinWidth, kMinHeight);
    resize(614, 678);
    // The menu has to exist before anything reads N14, N15 or N2. The filter on GRID lets
    // eventFilter see the chart's paint events and work out the indicators first.
    buildTopStrip();
    buildMenu();
    GRID = new TTrendChart(this);
    GRID->setObjectName(QStringLiteral("GRID"));
    GRID->installEventFilter(this);
    // The chart fills everything below the top strip; resizeEvent keeps it that way.
    GRID->setGeometry(0, kTopStrip, width(), height() - kTopStrip);

    // A new window: an empty data file, the selection before its first
    // record.
    page.FPageStart = 0;
    page.FDataIndex = 0;
    page.FUnitWidth = 4;
    // The new data file holds no series yet, so recordCount is taken from it before the page is
    // reset.
    StkDataFile = std::make_unique<TDataFile>(m_his);
    page.hasData = true;
    page.recordCount = StkDataFile->RecordCount();
    // The chart keeps pointers to the data file, the indicators and the page. Later loads change
    // these same objects, so setSource is not called again.
    GRID->setSource(StkDataFile.get(), &m_ind, &page);
    m_ind.Clear();
    page.AfterLoad();
    // Stale on purpose, so that the chart's first paint computes the indicators through
    // eventFilter.
    m_indDirty = true;
    GRID->shareSwitches(&m_switches);
    GRID->repaintGrid();
    ShowDrawInfo();
}

TfrmMain2::~TfrmMain2() = default;

void TfrmMain2::buildTopStrip() {
    Panel1 = new QWidget(this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    Panel1->setAttribute(Qt::WA_StyledBackground);
    lbltitle = label(Panel1, "lbltitle", QStringLiteral("趋势窗口"));
    lbltitle->setTextFormat(Qt::PlainText);
    lbltitle->setGeometry(16, 6, kTitleWidth, 20);
    // fullText holds the whole title; the label itself only shows the part that layoutTopStrip
    // fits into its width.
    lbltitle->setProperty("fullText", lbltitle->text());
    lblqs = label(Panel1, "lblqs", QString());
    lblqs->setGeometry(16, 30, 100, 16);
    lblwj = label(Panel1, "lblwj", QString());
    lblwj->setGeometry(120, 30, 800, 16);
    Label8 = label(Panel1, "Label8", QStringLiteral("复制号码"), {}, true);
    Label8->setGeometry(kTitleWidth + 24, 6, 70, 20);
    // A click on this label goes through eventFilter to copyNumbers.
    Label8->installEventFilter(this);

    Panel2 = new QWidget(this);
    Panel2->setObjectName(QStringLiteral("Panel2"));
    Panel2->setAttribute(Qt::WA_StyledBackground);
    // Fixed size; resizeEvent pins it to the top-right corner and layoutTopStrip places the other
    // labels to its left.
    Panel2->setFixedSize(241, 23);
    auto* row = new QHBoxLayout(Panel2);
    row->setContentsMargins(4, 0, 4, 0);
    row->setSpacing(6);
    // Each name must match a branch of eventFilter. Entries with link false get no filter, so
    // clicking them does nothing.
    const struct {
        const char* name;
        QString text;
        QString tip;
        bool link;
    } items[] = {
        {"Label6", QStringLiteral("功能菜单"), {}, true},  {"Label5", QStringLiteral("移动："), {}, false},
        {"Label4", QStringLiteral("<<"), QStringLiteral("下一期"), true},
        {"Label1", QStringLiteral("<"), QStringLiteral("上一期"), true},
        {"Label2", QStringLiteral(">"), QStringLiteral("下一期"), true},
        {"Label3", QStringLiteral(">>"), QStringLiteral("下一期"), true},
        {"Label7", QStringLiteral("隐藏"), {}, true},
    };
    for (const auto& it : items) {
        QLabel* l = label(Panel2, it.name, it.text, it.tip, it.link);
        if (it.link) l->installEventFilter(this);
        row->addWidget(l);
    }
}

void TfrmMain2::buildMenu() {
    popg = new QMenu(this);
    popg->setObjectName(QStringLiteral("popg"));
    // Both start checked; the manager later calls setSwitchChecks to match the shared switches.
    N14 = addNamedAction(popg, "N14", QStringLiteral("显示平均线"));
    N14->setCheckable(true);
    N14->setChecked(true);
    N15 = addNamedAction(popg, "N15", QStringLiteral("显示坐标线"));
    N15->setCheckable(true);
    N15->setChecked(true);
    QMenu* n16 = popg->addMenu(QStringLiteral("缩放"));
    n16->setObjectName(QStringLiteral("N16"));
    QAction* n17 = addNamedAction(n16, "N17", QStringLiteral("放大(+)"));
    QAction* n18 = addNamedAction(n16, "N18", QStringLiteral("缩小(-)"));
    QAction* nref = addNamedAction(popg, "nref", QStringLiteral("刷新数据"));
    QAction* n3 = addNamedAction(popg, "N3", QStringLiteral("复制号码"));
    QAction* ncopypic = addNamedAction(popg, "NCopyPic", QStringLiteral("复制图片"));
    QAction* nsavepic = addNamedAction(popg, "NSavePic", QStringLiteral("保存图片..."));
    QAction* nexport = addNamedAction(popg, "NExport", QStringLiteral("导出数据..."));
    QAction* n1 = addNamedAction(popg, "N1", QStringLiteral("关闭"));
    N2 = addNamedAction(popg, "N2", QStringLiteral("画线"));
    N2->setCheckable(true);

    // The switches are shared by every trend window; a click changes them
    // and repaints this window, the others show the change when they next
    // paint.
    connect(N14, &QAction::triggered, this, [this](bool on) {
        m_switches.ShowAvgLines = on;
        apply(TTrendPage::kRepaint | TTrendPage::kInfo);
    });
    connect(N15, &QAction::triggered, this, [this](bool on) {
        m_switches.ShowAxisLines = on;
        apply(TTrendPage::kRepaint | TTrendPage::kInfo);
    });
    // Zoom moves the column width in steps of 2; page.SetZoom decides the width it actually takes
    // and which flags it returns.
    connect(n17, &QAction::triggered, this, [this] { SetZoom(page.FUnitWidth + 2); });
    connect(n18, &QAction::triggered, this, [this] { SetZoom(page.FUnitWidth - 2); });
    // Repaints from the series already built; RefData is what rebuilds them.
    connect(nref, &QAction::triggered, this, [this] { apply(TTrendPage::kRepaint); });
    connect(n3, &QAction::triggered, this, [this] { copyNumbers(); });
    connect(ncopypic, &QAction::triggered, this, &TfrmMain2::copyPicture);
    connect(nsavepic, &QAction::triggered, this, [this] {
        const QString path =
            m_askSavePath(this, suggestedFileName(QStringLiteral("png")), QStringLiteral("PNG 图片 (*.png)"));
        // An empty path means the dialog was cancelled, so nothing is written.
        if (!path.isEmpty()) savePicture(path);
    });
    connect(nexport, &QAction::triggered, this, [this] {
        const QString path =
            m_askSavePath(this, suggestedFileName(QStringLiteral("csv")), QStringLiteral("CSV 文件 (*.csv)"));
        if (!path.isEmpty()) exportData(path);
    });
    connect(n1, &QAction::triggered, this, &TfrmMain2::closeWithConfirm);
}

// setChecked does not emit triggered, so this updates only the check marks and leaves the shared
// switches alone.
void TfrmMain2::setSwitchChecks(bool avg, bool axis) {
    N14->setChecked(avg);
    N15->setChecked(axis);
}

// --- Loading -----------------------------------------------------------------

void TfrmMain2::SetShowData(int iws, int iway, const std::vector<std::string>& sval, bool bref) {
    // The type is always stored. When bref is true (a refresh) the stored parameters are kept, so
    // a later RefData repeats the same selection.
    PagePara.itype = TPagePara::kNumber;
    if (!bref) {
        PagePara.iws = iws;
        PagePara.iway = iway;
        PagePara.Copy(sval);
    }
    // The series is built from the arguments, not from PagePara, which may not have been updated
    // when bref is set.
    StkDataFile->BuildHmSeries(iws, iway, sval);
    // Only a number series adds its largest omission to the information line.
    loaded(true);
}

void TfrmMain2::ShowHZ(int iws, int iway, int iylnum, bool bref) {
    // The same pattern as SetShowData; the sum, span and omission loads below differ only in the
    // type stored and the series built.
    PagePara.itype = TPagePara::kSum;
    if (!bref) {
        PagePara.iws = iws;
        PagePara.iway = iway;
        PagePara.iylnum = iylnum;
    }
    StkDataFile->BuildHzSeries(iws, iway, iylnum);
    loaded(false);
}

void TfrmMain2::ShowKD(int iws, int iway, int iylnum, bool bref) {
    PagePara.itype = TPagePara::kSpan;
    if (!bref) {
        PagePara.iws = iws;
        PagePara.iway = iway;
        PagePara.iylnum = iylnum;
    }
    StkDataFile->BuildKdSeries(iws, iway, iylnum);
    loaded(false);
}

void TfrmMain2::ShowYiL(int iws, int iway, int iylnum, bool bref) {
    PagePara.itype = TPagePara::kOmission;
    if (!bref) {
        PagePara.iws = iws;
        PagePara.iway = iway;
        PagePara.iylnum = iylnum;
    }
    StkDataFile->BuildYlSeries(iws, iway, iylnum);
    loaded(false);
}

// Rebuilds from the stored selection. default covers kOmission and any other type. Passing bref as
// true keeps PagePara unchanged.
void TfrmMain2::RefData() {
    const TPagePara& p = PagePara;
    switch (p.itype) {
        case TPagePara::kNumber:
            // The selection is already compiled in the data file: the pass
            // runs again over the new history without compiling it anew.
            StkDataFile->RefreshHmSeries();
            loaded(true);
            break;
        case TPagePara::kSum: ShowHZ(p.iws, p.iway, p.iylnum, true); break;
        case TPagePara::kSpan: ShowKD(p.iws, p.iway, p.iylnum, true); break;
        default: ShowYiL(p.iws, p.iway, p.iylnum, true); break;
    }
}

// The indicators are cleared, and the page receives the new record count before AfterLoad runs on
// it.
void TfrmMain2::loaded(bool withMaxOmission) {
    const TDataFile& df = *StkDataFile;
    m_ind.Clear();
    page.recordCount = df.RecordCount();
    page.AfterLoad();
    // Computed once per load, when the chart first paints it: a window
    // hidden behind others costs nothing until it is looked at.
    m_indDirty = true;
    apply(TTrendPage::kRepaint | TTrendPage::kInfo);

    // The six percentages are each formatted by FormatPic1, after a "| " that separates them from
    // the draw label.
    QString line = QStringLiteral("| 理论概率：%1%  万局：%2%  五千局：%3%  一千局：%4%  五百局：%5%  一百局：%6%")
                       .arg(QString::fromStdString(FormatPic1(df.iZrper())),
                            QString::fromStdString(FormatPic1(df.iWjPer())),
                            QString::fromStdString(FormatPic1(df.i5qper())),
                            QString::fromStdString(FormatPic1(df.i1qper())),
                            QString::fromStdString(FormatPic1(df.i5bper())),
                            QString::fromStdString(FormatPic1(df.i1bper())));
    // Other series get padding where the omission figure would go.
    if (withMaxOmission)
        line += QStringLiteral("  最大遗漏：%1   ").arg(df.iMaxYl());
    else
        line += QStringLiteral("     ");
    m_infoLine = line;
    // The new line is elided into lblwj, and the chart's overview is refreshed for the new series.
    layoutTopStrip();
    GRID->refreshOverview();
}

std::vector<std::string> TfrmMain2::showyl() const {
    return StkDataFile->GetSLYIL();
}

void TfrmMain2::GetDMGL(TArrayDM& dest) const {
    // With no data file, dest is left as it was.
    if (StkDataFile) StkDataFile->CopyArrDum(dest);
}

// --- The selected draw, paging and zoom ---------------------------------------

void TfrmMain2::apply(int changes) {
    if (changes & TTrendPage::kRepaint) GRID->repaintGrid();
    if (changes & TTrendPage::kInfo) ShowDrawInfo();
}

void TfrmMain2::ShowDrawInfo() {
    const auto rec = StkDataFile->GetRecordBack(page.FDataIndex);
    if (!rec) return;  // a blank column: the label keeps its text
    // Issue, a space, then the draw zero-padded to five digits; for example, issue 123 with draw
    // 42 gives "123 00042". suggestedFileName takes the part before the space as the issue.
    const QString text = QStringLiteral("%1 %2")
                             .arg(static_cast<qint64>(rec->Issue))
                             .arg(static_cast<qint64>(rec->Draw), 5, 10, QLatin1Char('0'));
    // Unchanged text skips a relayout.
    if (text == lblqs->text()) return;
    lblqs->setText(text);
    // The information line starts after the draw, however wide the font.
    layoutTopStrip();
}

// Example with Panel2 at 241 wide and "复制号码" at 60 wide. At a window width of 614, menuLeft = 373
// and titleRoom = 373-8-60-8-16 = 281, so the title takes 281 and the button sits at x 305 on row
// 1. At a width of 400, menuLeft = 159 and titleRoom = 67 < 100, so the title takes 159-8-16 = 135
// and the button moves to x 332, y 29.
void TfrmMain2::layoutTopStrip() {
    // Row 1: the title, "复制号码" after it, the menu strip at the right.
    // When the window is too narrow for both left of the menu strip,
    // "复制号码" moves to the right end of row 2; the texts are cut short,
    // never the button.
    constexpr int kLeft = 16, kGap = 8, kMinTitle = 100;
    // Polishing first makes sizeHint use the style-sheet font instead of the default one.
    Label8->ensurePolished();
    const QSize copy = Label8->sizeHint();
    const int menuLeft = width() - Panel2->width();
    const int titleRoom = menuLeft - kGap - copy.width() - kGap - kLeft;
    const bool copyOnRow1 = titleRoom >= kMinTitle;
    const int titleWidth = copyOnRow1 ? std::min(kTitleWidth, titleRoom) : std::max(0, menuLeft - kGap - kLeft);
    lbltitle->setGeometry(kLeft, 6, titleWidth, 20);
    // The full text is elided, not the text currently shown, so widening the window brings back
    // what an earlier narrow layout cut off.
    lbltitle->setText(lbltitle->fontMetrics().elidedText(title(), Qt::ElideRight, titleWidth));
    if (copyOnRow1)
        Label8->setGeometry(kLeft + titleWidth + kGap, 6, copy.width(), 20);
    else
        Label8->setGeometry(std::max(kLeft, width() - kGap - copy.width()), 29, copy.width(), 18);
    Label8->raise();

    lblqs->adjustSize();
    lblqs->move(kLeft, 30);
    // The information line starts at x 120, or 8 pixels after the draw label when that label
    // reaches further.
    const int infoLeft = std::max(120, lblqs->geometry().right() + kGap);
    // When "复制号码" sits on row 2, the line stops 8 pixels before it.
    const int infoRight = copyOnRow1 ? width() - kGap : Label8->x() - kGap;
    const int infoWidth = std::max(0, infoRight - infoLeft);
    lblwj->setGeometry(infoLeft, 30, infoWidth, 16);
    lblwj->setText(lblwj->fontMetrics().elidedText(m_infoLine, Qt::ElideRight, infoWidth));
}

// The page works out the move itself; apply acts only on the flags it returns.
void TfrmMain2::ScrollTo(int v) {
    apply(page.ScrollTo(v));
}

void TfrmMain2::MoveCursor(int v) {
    apply(page.MoveCursor(v));
}

void TfrmMain2::SetZoom(int w) {
    apply(page.SetZoom(w));
}

void TfrmMain2::FormKeyPress(const QString& text) {
    // "=" is accepted as well as "+"; each zooms in by 2. Any other character is ignored.
    if (text == QLatin1String("+") || text == QLatin1String("="))
        SetZoom(page.FUnitWidth + 2);
    else if (text == QLatin1String("-"))
        SetZoom(page.FUnitWidth - 2);
}

// --- Title, layout, copy, close ------------------------------------------------

void TfrmMain2::setTitle(const QString& text) {
    lbltitle->setProperty("fullText", text);
    layoutTopStrip();
}

QString TfrmMain2::title() const {
    return lbltitle->property("fullText").toString();
}

// In Qt, changing the parent hides the widget, so the caller has to show it again (ShowMe).
void TfrmMain2::embedIn(QWidget* panel) {
    setParent(panel, Qt::Widget | Qt::FramelessWindowHint);
    setGeometry(panel->rect());
}

void TfrmMain2::floatAt(const QRect& bounds) {
    // Still owned by the play panel, as a top-level window with a frame. A
    // window that floats already keeps its native window (and frame).
    if (!isWindow()) setParent(parentWidget(), Qt::Window);
    setGeometry(bounds);
}

void TfrmMain2::ShowMe() {
    show();
    // Only a top-level window can be un-minimized and activated; an embedded one is just raised
    // among its siblings.
    if (isWindow()) {
        setWindowState(windowState() & ~Qt::WindowMinimized);
        activateWindow();
    }
    raise();
    emit activated(Tag);
}

int TfrmMain2::copyNumbers() {
    std::string text;
    // The numbers are joined with single spaces.
    for (const std::string& line : PagePara.data) {
        if (!text.empty()) text.push_back(' ');
        text += line;
    }
    // 1 star: the characters of the text (a Chinese one counts once).
    const int count = PagePara.iws == 1 ? static_cast<int>(utf8Length(text)) : static_cast<int>(PagePara.data.size());
    QApplication::clipboard()->setText(QString::fromStdString(text));
    ShowTip(QStringLiteral("【 %1 】注号码已复制！").arg(count), 1000);
    return count;
}

// grab renders the widget together with its children, which is why the top strip is included.
QPixmap TfrmMain2::picture() {
    // What is on screen: the top strip and the chart as the last paint left
    // them (a drawn line included), at the screen's pixel ratio.
    return grab();
}

void TfrmMain2::copyPicture() {
    QApplication::clipboard()->setPixmap(picture());
    ShowTip(QStringLiteral("图片已复制！"), 1000);
}

std::string TfrmMain2::csv() const {
    // indicators() computes them if they are stale, so an export works even before the chart has
    // ever painted. The flag is true only for a number series.
    return seriesCsv(*StkDataFile, indicators(), PagePara.itype == TPagePara::kNumber);
}

// Example: title "趋势窗口" with lblqs "123 00042" gives "趋势窗口 123.png". With no title and no issue,
// the name falls back to "趋势".
QString TfrmMain2::suggestedFileName(const QString& suffix) const {
    QString name = title().trimmed();
    const QString issue = lblqs->text().section(QLatin1Char(' '), 0, 0);
    if (!issue.isEmpty()) name += (name.isEmpty() ? QString() : QStringLiteral(" ")) + issue;
    if (name.isEmpty()) name = QStringLiteral("趋势");
    // Characters no file system of a desktop takes in a name.
    static const QString bad = QStringLiteral("\\/:*?\"<>|");
    for (QChar& c : name)
        if (bad.contains(c) || c.unicode() < 0x20) c = QLatin1Char('_');
    // The name is cut to 120 characters before the suffix is added.
    return name.left(120) + QLatin1Char('.') + suffix;
}

namespace {

// Only StreamError is caught and reported in a message box; any other exception reaches the
// caller. The path goes through UTF-16 so non-ASCII names survive.
bool writeChosenFile(const QString& path, const std::string& bytes) {
    try {
        writeFileAtomically(std::filesystem::path(path.toStdU16String()), bytes);
        return true;
    } catch (const StreamError& e) {
        ShowMsg(QStringLiteral("保存失败：%1").arg(QString::fromStdString(e.describe())), QStringLiteral("提示"), 2);
        return false;
    }
}

}  // namespace

bool TfrmMain2::savePicture(const QString& path) {
    // The PNG is encoded in memory, so the picture and the CSV are written and reported through
    // the same function.
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    picture().save(&buffer, "PNG");
    return writeChosenFile(path, png.toStdString());
}

bool TfrmMain2::exportData(const QString& path) {
    return writeChosenFile(path, csv());
}

void TfrmMain2::closeWithConfirm() {
    // A ResultOther answer leaves the window as it is.
    if (ShowMsg(QStringLiteral("确定要关闭此趋势窗口吗？"), QStringLiteral("提示"), 4) == Tfmmsg::ResultOther) return;
    // bClose must be set before close(), otherwise closeEvent would only hide the window. The
    // signal goes out before deletion so the manager can drop its entry, and deleteLater frees the
    // window once control returns to the event loop.
    bClose = true;
    emit closedForGood(Tag);
    close();
    deleteLater();
}

// --- Events --------------------------------------------------------------------

const TIndicators& TfrmMain2::indicators() const {
    // The cache and the flag are mutable, so this const accessor can fill them on first use after
    // a load.
    if (m_indDirty) {
        CalcIndicators(*StkDataFile, m_ind);
        m_indDirty = false;
    }
    return m_ind;
}

bool TfrmMain2::eventFilter(QObject* watched, QEvent* e) {
    // Runs before the chart handles the paint event. The paint is not consumed, because the call
    // falls through to the base filter.
    if (watched == GRID && e->type() == QEvent::Paint) indicators();
    if (e->type() != QEvent::MouseButtonPress) return QWidget::eventFilter(watched, e);
    // Clicks are told apart by object name. "<<" scrolls so the last page shows and puts the
    // cursor on the record at recordCount - 1; ">>" goes to 0; "<" and ">" step FDataIndex by +1
    // and -1. Any other name falls through unhandled.
    const QString name = watched->objectName();
    if (name == QLatin1String("Label8"))
        copyNumbers();
    else if (name == QLatin1String("Label6"))
        popg->popup(QCursor::pos());
    else if (name == QLatin1String("Label4")) {
        ScrollTo(page.recordCount - page.DrawsPerPage());
        MoveCursor(page.recordCount - 1);
    } else if (name == QLatin1String("Label1"))
        MoveCursor(page.FDataIndex + 1);
    else if (name == QLatin1String("Label2"))
        MoveCursor(page.FDataIndex - 1);
    else if (name == QLatin1String("Label3")) {
        ScrollTo(0);
        MoveCursor(0);
    } else if (name == QLatin1String("Label7"))
        hide();
    else
        return QWidget::eventFilter(watched, e);
    // The press is consumed, so the label itself never receives it.
    return true;
}

void TfrmMain2::keyPressEvent(QKeyEvent* e) {
    // Only these four modifiers count; a keypad flag, for example, does not stop a key from
    // matching.
    const Qt::KeyboardModifiers mods =
        e->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier);
    // For example, 120 draws per page makes Ctrl+arrow move 15 draws. With fewer than 8 draws it
    // is 0, and Ctrl+arrow does not move.
    const int eighth = page.DrawsPerPage() / 8;
    if (mods == Qt::NoModifier) {
        switch (e->key()) {
            // End puts the cursor at FPageStart (not below 0), and Home puts it at FPageStart +
            // DrawsPerPage - 1.
            case Qt::Key_End: MoveCursor(std::max(page.FPageStart, 0)); return;
            case Qt::Key_Home: MoveCursor(page.FPageStart + page.DrawsPerPage() - 1); return;
            case Qt::Key_Left: MoveCursor(page.FDataIndex + 1); return;
            case Qt::Key_Right: MoveCursor(page.FDataIndex - 1); return;
            default: break;
        }
    } else if (mods == Qt::ControlModifier) {
        switch (e->key()) {
            case Qt::Key_End:
                ScrollTo(0);
                MoveCursor(0);
                return;
            case Qt::Key_Left: MoveCursor(page.FDataIndex + eighth); return;
            case Qt::Key_Right: MoveCursor(page.FDataIndex - eighth); return;
            default: break;
        }
    }
    // Typed characters: embedded, the main window hands them to the active
    // trend window; a floating window takes its own.
    if (isWindow() && !e->text().isEmpty()) FormKeyPress(e->text());
    QWidget::keyPressEvent(e);
}

QPoint TfrmMain2::gridPoint(const QPoint& p) const {
    // Window coordinates become chart coordinates; a negative y means the point lies in the top
    // strip.
    return QPoint(p.x(), p.y() - kTopStrip);
}

void TfrmMain2::mousePressEvent(QMouseEvent* e) {
    // Taking focus on a click lets the key handlers work afterwards.
    setFocus(Qt::MouseFocusReason);
    const QPoint gp = gridPoint(e->position().toPoint());
    if (gp.y() < 0 || e->button() != Qt::LeftButton) return QWidget::mousePressEvent(e);
    // With "画线" checked, a press starts a rubber line at the press point instead of moving the
    // cursor.
    if (N2->isChecked()) {
        Drawing = true;
        Origin = MovePt = gp;
        return;
    }
    MoveCursor(page.DistanceAtX(gp.x()));
}

void TfrmMain2::mouseMoveEvent(QMouseEvent* e) {
    const QPoint gp = gridPoint(e->position().toPoint());
    if (Drawing) {
        MovePt = gp;
        GRID->setRubberLine(Origin, MovePt);
        return;
    }
    // The buttons must be exactly the left one, so dragging with left and right held does nothing.
    if (e->buttons() == Qt::LeftButton && !N2->isChecked() && gp.y() >= 0) MoveCursor(page.DistanceAtX(gp.x()));
}

void TfrmMain2::mouseReleaseEvent(QMouseEvent* e) {
    if (Drawing) {
        // The line ends at the release point, and drawing mode ends with it.
        GRID->finishRubberLine(Origin, gridPoint(e->position().toPoint()));
        Drawing = false;
        return;
    }
    QWidget::mouseReleaseEvent(e);
}

void TfrmMain2::closeEvent(QCloseEvent* e) {
    // Set only by closeWithConfirm.
    if (bClose) {
        e->accept();
        return;
    }
    // Only a confirmed "关闭" ends the window; anything else hides it.
    e->ignore();
    hide();
}

void TfrmMain2::resizeEvent(QResizeEvent* e) {
    QWidget::resizeEvent(e);
    // Panel1 spans the full width under Panel2, so Panel2 is raised to stay visible after it is
    // moved.
    Panel1->setGeometry(0, 0, width(), kTopStrip);
    Panel2->move(width() - Panel2->width(), 0);
    Panel2->raise();
    layoutTopStrip();
    // The height is clamped at 0 so the chart never gets a negative height.
    GRID->setGeometry(0, kTopStrip, width(), std::max(0, height() - kTopStrip));
}

}  // namespace cf
