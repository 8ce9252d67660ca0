/*
 * Builds the pick panel of one play type and the rows it holds. A panel has a position line (1
 * star) or mode buttons and way boxes (2 to 5 stars), one TDigitRow per star, and two query
 * buttons; 2 to 5 stars also get an own-pick memo with a paste button. Position and way clicks set
 * m_way and relabel the rows through applyLabels; setMode shows what a mode uses and resizes the
 * panel from panelHeight. FillOwnPickMemo and OwnPickText move an own-pick list into the memo and
 * back, using block user states to tell wrapped lines from typed breaks.
 */
#include "selection/ui/PickPanel.h"

#include "selection/NumberLists.h"

#include <QApplication>
#include <QBoxLayout>
#include <QButtonGroup>
#include <QCheckBox>
#include <QClipboard>
#include <QFontMetrics>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextBlock>
#include <QTextDocument>
#include <QToolButton>

#include <algorithm>

namespace cf {

namespace {

// A digit toggle; each starts 3 pixels before the right edge of the one
// before it.
constexpr int kToggle = 22;
// 19 pixels: ten toggles take 9 × 19 + 22 = 193 pixels, the width of the digit box.
constexpr int kToggleStep = kToggle - 3;
constexpr int kLabelWidth = 40;
constexpr int kStripHeight = 16;

// Panel heights by star count: direct and own pick; group is the same for all.
constexpr std::array<int, 5> kDirectHeights = {107, 174, 228, 274, 317};
constexpr int kGroupHeight = 115;

const QString kPasteHint = QStringLiteral("粘贴号码格式如\"12345\"或\"1,2,3,4,5\"");

QString fromUtf8(const std::string& s) {
    return QString::fromUtf8(s.data(), qsizetype(s.size()));
}

// A checkable tool button that takes no focus, so clicking it leaves the keyboard focus where it
// was.
QToolButton* toggle(QWidget* parent, const QString& name, const QString& caption, const char* skin) {
    auto* b = new QToolButton(parent);
    b->setObjectName(name);
    b->setText(caption);
    b->setCheckable(true);
    b->setProperty("skin", QString::fromLatin1(skin));
    b->setFocusPolicy(Qt::NoFocus);
    b->setCursor(Qt::PointingHandCursor);
    return b;
}

QPushButton* queryButton(QWidget* parent, const QString& name, const QString& caption, const QString& hint) {
    auto* b = new QPushButton(caption, parent);
    b->setObjectName(name);
    b->setToolTip(hint);
    b->setProperty("skin", QStringLiteral("querybtn"));
    b->setCursor(Qt::PointingHandCursor);
    b->setFixedHeight(24);
    return b;
}

// The names of a play type's controls.
struct TPanelNames {
    // One entry per row, first row first: rows and labels are object names of the TDigitRow and
    // its QLabel, strips of its quick strip.
    std::vector<QString> rows, labels, strips;
    QString memo, paste, search, add;
};

// For 1 star the names are fixed and memo and paste stay empty, as that panel has no memo. 2 and 3
// stars have fixed strip names; 4 and 5 get theirs from the loop, lay4x1 and so on.
TPanelNames panelNames(int n) {
    TPanelNames t;
    switch (n) {
        case 1:
            t.rows = {QStringLiteral("laygqiu")};
            t.labels = {QStringLiteral("txtginfo")};
            t.strips = {QStringLiteral("laygqiub")};
            t.search = QStringLiteral("btnsearchk");
            t.add = QStringLiteral("btnaddk");
            return t;
        case 2:
            t.strips = {QStringLiteral("lay1b"), QStringLiteral("lay2b")};
            t.search = QStringLiteral("btn2xse");
            t.add = QStringLiteral("btn2xadd");
            break;
        case 3:
            t.strips = {QStringLiteral("lays31"), QStringLiteral("lays32"), QStringLiteral("lays33")};
            t.search = QStringLiteral("btn3xse");
            t.add = QStringLiteral("btn3xadd");
            break;
        case 4:
            t.search = QStringLiteral("btn4se");
            t.add = QStringLiteral("btn4add");
            break;
        default:
            t.search = QStringLiteral("btn5add");
            t.add = QStringLiteral("btn45add");
            break;
    }
    for (int i = 1; i <= n; ++i) {
        t.rows.push_back(QStringLiteral("lbl%1x%2").arg(n).arg(i));
        t.labels.push_back(QStringLiteral("txt%1x%2").arg(n).arg(i));
        if (n >= 4) t.strips.push_back(QStringLiteral("lay%1x%2").arg(n).arg(i));
    }
    t.memo = QStringLiteral("mm%1x").arg(n);
    t.paste = QStringLiteral("btn%1paste").arg(n);
    return t;
}

}  // namespace

// --- A digit row -------------------------------------------------------------------

TDigitRow::TDigitRow(const QString& name, const QString& labelName, const QString& stripName, bool invert,
                     QWidget* parent)
    : QWidget(parent) {
    // Lays out a fixed-width label on the left and beside it a column of ten digit toggles above a
    // strip of quick buttons. The toggles are placed by hand so that each overlaps the one before
    // by 3 pixels.
    setObjectName(name);
    auto* hl = new QHBoxLayout(this);
    hl->setContentsMargins(0, 0, 0, 0);
    hl->setSpacing(2);
    txt = new QLabel(this);
    txt->setObjectName(labelName);
    txt->setProperty("role", QStringLiteral("rowlabel"));
    txt->setFixedWidth(kLabelWidth);
    txt->setAlignment(Qt::AlignRight | Qt::AlignTop);
    txt->setContentsMargins(0, 3, 0, 0);
    hl->addWidget(txt);

    auto* col = new QVBoxLayout;
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(1);
    auto* digitBox = new QWidget(this);
    digitBox->setFixedSize(kToggleStep * 9 + kToggle, kToggle);
    for (int d = 0; d < 10; ++d) {
        QToolButton* b = toggle(digitBox, QStringLiteral("%1_%2").arg(name).arg(d), QString::number(d), "digit");
        b->setGeometry(d * kToggleStep, 0, kToggle, kToggle);
        buttons[std::size_t(d)] = b;
    }
    // The 1 star row renames its toggles btnq0 to btnq9 after they were made with the row name.
    if (name == QStringLiteral("laygqiu"))
        for (int d = 0; d < 10; ++d) buttons[std::size_t(d)]->setObjectName(QStringLiteral("btnq%1").arg(d));
    col->addWidget(digitBox);

    strip = new QWidget(this);
    strip->setObjectName(stripName);
    auto* sl = new QHBoxLayout(strip);
    sl->setContentsMargins(0, 0, 0, 0);
    sl->setSpacing(0);
    QStringList captions = {QStringLiteral("大"), QStringLiteral("小"), QStringLiteral("单"), QStringLiteral("双"),
                            QStringLiteral("全"), QStringLiteral("粘"), QStringLiteral("清")};
    // Only the 1 star row, made with invert set, gets the inverting button, and it is placed
    // first.
    if (invert) captions.prepend(QStringLiteral("反"));
    for (const QString& c : captions) {
        auto* q = new QToolButton(strip);
        q->setText(c);
        q->setProperty("skin", QStringLiteral("quick"));
        q->setFocusPolicy(Qt::NoFocus);
        q->setCursor(Qt::PointingHandCursor);
        q->setAutoRaise(true);
        q->setFixedHeight(kStripHeight);
        sl->addWidget(q);
        m_quick.push_back(q);
        // A click replaces the row's state; it never adds to it.
        if (c == QStringLiteral("粘")) {
            q->setToolTip(kPasteHint);
            connect(q, &QToolButton::clicked, this, &TDigitRow::pasteClicked);
            continue;
        }
        // 大, 小, 单, 双 and 全 get their digit sets; 清 keeps the empty set, so its click unchecks
        // every toggle.
        QString set;
        if (c == QStringLiteral("大")) set = QStringLiteral("56789");
        if (c == QStringLiteral("小")) set = QStringLiteral("01234");
        if (c == QStringLiteral("单")) set = QStringLiteral("13579");
        if (c == QStringLiteral("双")) set = QStringLiteral("02468");
        if (c == QStringLiteral("全")) set = QStringLiteral("0123456789");
        // Inverting presses exactly the digits that were not pressed: with 1 and 3 pressed, the
        // row becomes 0, 2 and 4 to 9.
        if (c == QStringLiteral("反"))
            connect(q, &QToolButton::clicked, this, [this] { setDigits(digits(false)); });
        else
            connect(q, &QToolButton::clicked, this, [this, set] { setDigits(set); });
    }
    sl->addStretch();
    col->addWidget(strip);
    hl->addLayout(col);
    hl->addStretch();
}

// The captions of the toggles whose checked state equals pressed, in order 0 to 9, such as "13",
// or for false "02456789".
QString TDigitRow::digits(bool pressed) const {
    QString out;
    for (QToolButton* b : buttons)
        if (b->isChecked() == pressed) out += b->text();
    return out;
}

// Every toggle is set, so the text replaces the state; characters other than digits are ignored,
// and an empty text clears the row.
void TDigitRow::setDigits(const QString& text) {
    const TDigitMask m = DigitMask(text.toStdString());
    for (int d = 0; d < 10; ++d) buttons[std::size_t(d)]->setChecked(m & (1u << d));
}

void TDigitRow::setLabel(const QString& text) {
    txt->setText(text);
}

QString TDigitRow::label() const {
    return txt->text();
}

// Finds a strip button by caption; null when the row has none, as for "反" on rows made without
// invert.
QToolButton* TDigitRow::quick(const QString& caption) const {
    for (QToolButton* q : m_quick)
        if (q->text() == caption) return q;
    return nullptr;
}

namespace {
// The user state of a block of the own-pick list that stands where a blank
// was (see FillOwnPickMemo).
constexpr int kWrappedBlock = 0x57524150;
}  // namespace

// Parses text as an own-pick list of n-digit numbers and shows the kept numbers in the memo:
// joined by blanks, or cut into blocks for a long list. A null memo does nothing.
void FillOwnPickMemo(int n, const QString& text, QPlainTextEdit* memo) {
    if (!memo) return;
    const std::vector<std::string> numbers = ParseOwnPick(n, text.toStdString());
    QString shown;
    if (numbers.size() <= kOwnPickOneBlock) {
        shown = fromUtf8(JoinNumbers(numbers));
    } else {
        // A long list is cut into blocks of whole lines as the memo wraps
        // them: the memo lays out only the blocks it shows, where one
        // paragraph of 600000 characters would be laid out whole. It looks
        // the same, and the query reads the same numbers in the same order.
        const QFontMetrics fm(memo->font());
        const int space = fm.horizontalAdvance(QLatin1Char(' '));
        const int width = memo->viewport()->width() - 2 * int(memo->document()->documentMargin());
        // Numbers that fit on one line: a 300-pixel width, 24 pixels per number and a 4-pixel
        // blank give (300 + 4) / (24 + 4) = 10. The width gets one blank added because the last
        // number on a line has none after it, and a narrow memo still counts 1.
        const int perLine = std::max(1, (width + space) / (fm.horizontalAdvance(QString(n, QLatin1Char('0'))) + space));
        const std::size_t perBlock = std::size_t(perLine) * 40;
        std::string joined;
        joined.reserve(numbers.size() * (std::size_t(n) + 1));
        for (std::size_t i = 0; i < numbers.size(); ++i) {
            // Every perBlock-th number starts a new block with a line break instead of a blank:
            // with 400 per block, that is the 401st number, index 400.
            if (i) joined.push_back(i % perBlock == 0 ? '\n' : ' ');
            joined += numbers[i];
        }
        shown = fromUtf8(joined);
    }
    // Without recording the replaced text for undo (setPlainText clears the
    // history anyway).
    QTextDocument* doc = memo->document();
    const bool undo = doc->isUndoRedoEnabled();
    doc->setUndoRedoEnabled(false);
    memo->setPlainText(shown);
    doc->setUndoRedoEnabled(undo);
    // The blocks after the first stand where a blank was: marked so, they
    // read as one line again. A block the user splits off later is not
    // marked, so a line break typed by hand stays one.
    if (numbers.size() > kOwnPickOneBlock)
        for (QTextBlock b = doc->firstBlock().next(); b.isValid(); b = b.next()) b.setUserState(kWrappedBlock);
}

// Gives back the memo text for ParseOwnPick. Blocks marked by FillOwnPickMemo are joined with a
// blank, any other block with a line break, which ParseOwnPick does not split at.
QString OwnPickText(const QPlainTextEdit* memo) {
    if (!memo) return {};
    const QTextDocument* doc = memo->document();
    if (doc->blockCount() == 1) return doc->firstBlock().text();
    QString text;
    text.reserve(doc->characterCount());
    for (QTextBlock b = doc->firstBlock(); b.isValid(); b = b.next()) {
        if (b != doc->firstBlock()) text += b.userState() == kWrappedBlock ? QLatin1Char(' ') : QLatin1Char('\n');
        text += b.text();
    }
    return text;
}

// --- A panel -------------------------------------------------------------------------

TPickPanel::TPickPanel(int stars, QWidget* parent) : QWidget(parent), m_stars(stars), m_way(DefaultWay(stars)) {
    // Builds, top to bottom, the position or mode line, one row per star, the memo and paste
    // button (2 to 5 stars) and the query buttons. All of them go into the vertical layout made
    // here, which buildPositions and buildModeLine reach through layout().
    setObjectName(QStringLiteral("lblx%1").arg(stars));
    setProperty("skin", QStringLiteral("pickpanel"));
    setAttribute(Qt::WA_StyledBackground);
    const TPanelNames names = panelNames(stars);
    auto* vl = new QVBoxLayout(this);
    vl->setContentsMargins(4, 4, 4, 4);
    vl->setSpacing(4);

    if (stars == 1)
        buildPositions();
    else
        buildModeLine();

    for (int i = 0; i < stars; ++i) {
        auto* r = new TDigitRow(names.rows[std::size_t(i)], names.labels[std::size_t(i)], names.strips[std::size_t(i)],
                                stars == 1, this);
        // A row's paste click is passed on as rowPasteClicked with that row, so the owner knows
        // which row to fill.
        connect(r, &TDigitRow::pasteClicked, this, [this, r] { emit rowPasteClicked(r); });
        rows.push_back(r);
        vl->addWidget(r);
    }

    if (stars > 1) {
        memo = new QPlainTextEdit(this);
        memo->setObjectName(names.memo);
        memo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
        // A list of 100000 numbers is one long line: laid out once (the
        // scroll bar never comes and goes) without shaping, it shows in a
        // fraction of a second.
        QFont f = memo->font();
        f.setStyleStrategy(QFont::PreferNoShaping);
        f.setKerning(false);
        memo->setFont(f);
        vl->addWidget(memo, 1);
        btnpaste = new QPushButton(QStringLiteral("粘贴号码"), this);
        btnpaste->setObjectName(names.paste);
        btnpaste->setProperty("skin", QStringLiteral("querybtn"));
        btnpaste->setCursor(Qt::PointingHandCursor);
        btnpaste->setFixedHeight(22);
        auto* pl = new QHBoxLayout;
        pl->addStretch();
        pl->addWidget(btnpaste);
        vl->addLayout(pl);
        connect(btnpaste, &QPushButton::clicked, this, &TPickPanel::pasteOwnPick);
    }

    vl->addStretch();
    auto* bl = new QHBoxLayout;
    bl->setSpacing(8);
    btnse = queryButton(this, names.search, QStringLiteral("查询趋势"), QStringLiteral("查询趋势"));
    btnadd = queryButton(this, names.add, QStringLiteral("添加窗口"), QStringLiteral("添加一个窗口显示"));
    bl->addStretch();
    bl->addWidget(btnse);
    bl->addWidget(btnadd);
    bl->addStretch();
    vl->addLayout(bl);
    // Both buttons emit queryClicked, false from the search button and true from the add-window
    // button, each passing itself.
    connect(btnse, &QPushButton::clicked, this, [this] { emit queryClicked(false, btnse); });
    connect(btnadd, &QPushButton::clicked, this, [this] { emit queryClicked(true, btnadd); });

    applyLabels();
    // For 2 to 5 stars setMode checks the direct button, shows every row and hides the memo and
    // paste button. For 1 star it returns at once, so the height is also set here.
    setMode(TPickMode::Direct);
    setFixedHeight(panelHeight());
}

// Five exclusive toggles, 30 pixels each. Their group ids 1 to 5 are the positions and so the way
// codes, and the default way 5 starts with 个 checked.
void TPickPanel::buildPositions() {
    auto* line = new QWidget(this);
    line->setObjectName(QStringLiteral("laysel1"));
    constexpr int w = 30;
    line->setFixedSize(5 * w, kToggle);
    auto* group = new QButtonGroup(this);
    group->setExclusive(true);
    const QStringList captions = {QStringLiteral("万"), QStringLiteral("千"), QStringLiteral("百"),
                                  QStringLiteral("十"), QStringLiteral("个")};
    for (int p = 1; p <= 5; ++p) {
        QToolButton* b = toggle(line, QStringLiteral("btnsel%1").arg(p), captions[p - 1], "position");
        // Edge to edge, without overlap.
        b->setGeometry((p - 1) * w, 0, w, kToggle);
        group->addButton(b, p);
        btnsel[std::size_t(p - 1)] = b;
    }
    btnsel[std::size_t(m_way - 1)]->setChecked(true);
    connect(group, &QButtonGroup::idClicked, this, &TPickPanel::positionClicked);
    auto* hl = new QHBoxLayout;
    // The indent of 40 + 2 pixels lines the toggles up with the digits, past the row label and the
    // row's spacing.
    hl->setContentsMargins(kLabelWidth + 2, 0, 0, 0);
    hl->addWidget(line);
    hl->addStretch();
    static_cast<QBoxLayout*>(layout())->addLayout(hl);
}

// Builds the mode buttons and, for 2 to 4 stars, one way box per way; 5 stars has the single way 0
// and no boxes.
void TPickPanel::buildModeLine() {
    auto* hl = new QHBoxLayout;
    hl->setSpacing(2);
    const QStringList captions = {QStringLiteral("直选"), QStringLiteral("组选"), QStringLiteral("自选号码")};
    const QStringList names = {QStringLiteral("txt%1zx"), QStringLiteral("txt%1zu"), QStringLiteral("txt%1zi")};
    for (int m = 0; m < 3; ++m) {
        auto* t = new QToolButton(this);
        t->setObjectName(names[m].arg(m_stars));
        t->setText(captions[m]);
        t->setCheckable(true);
        t->setAutoExclusive(true);
        t->setProperty("skin", QStringLiteral("mode"));
        t->setFocusPolicy(Qt::NoFocus);
        t->setCursor(Qt::PointingHandCursor);
        connect(t, &QToolButton::clicked, this, [this, m] { setMode(TPickMode(m)); });
        modeTexts[std::size_t(m)] = t;
        hl->addWidget(t);
    }
    hl->addStretch();
    QStringList boxes;
    QStringList boxNames;
    if (m_stars == 2) {
        boxes = {QStringLiteral("前二"), QStringLiteral("后二")};
        boxNames = {QStringLiteral("pc2q"), QStringLiteral("pc2h")};
    } else if (m_stars == 3) {
        boxes = {QStringLiteral("前"), QStringLiteral("中"), QStringLiteral("后")};
        boxNames = {QStringLiteral("pc3q"), QStringLiteral("pc3z"), QStringLiteral("pc3h")};
    } else if (m_stars == 4) {
        boxes = {QStringLiteral("前四"), QStringLiteral("后四")};
        boxNames = {QStringLiteral("pc4q"), QStringLiteral("pc4h")};
    }
    for (int i = 0; i < boxes.size(); ++i) {
        auto* box = new QCheckBox(boxes[i], this);
        box->setObjectName(boxNames[i]);
        // Box i stands for way i + 1, so 3 stars, with the default way 3, start with 后 checked.
        box->setChecked(i + 1 == m_way);
        box->setFocusPolicy(Qt::NoFocus);
        // clicked makes the box the only checked one and sets the way; toggled only keeps one box
        // checked.
        connect(box, &QCheckBox::clicked, this, [this, box] { wayClicked(box); });
        connect(box, &QCheckBox::toggled, this, [this, box](bool on) { wayChanged(box, on); });
        pc.push_back(box);
        hl->addWidget(box);
    }
    static_cast<QBoxLayout*>(layout())->addLayout(hl);
}

void TPickPanel::positionClicked(int position) {
    m_way = position;
    applyLabels();
}

// The clicked box ends checked whatever the click did. The others are cleared with m_unchecking
// set, so that wayChanged lets them go, and the way becomes the box's index plus one: 中 of 3 stars
// gives way 2.
void TPickPanel::wayClicked(QCheckBox* box) {
    if (!box->isChecked()) box->setChecked(true);
    m_unchecking = true;
    for (QCheckBox* other : pc)
        if (other != box) other->setChecked(false);
    m_unchecking = false;
    m_way = int(std::find(pc.begin(), pc.end(), box) - pc.begin()) + 1;
    applyLabels();
}

void TPickPanel::wayChanged(QCheckBox* box, bool checked) {
    // The way boxes work as a radio group: the last checked one cannot be
    // unchecked by the user.
    if (checked || m_unchecking) return;
    for (QCheckBox* other : pc)
        if (other->isChecked()) return;
    box->setChecked(true);
}

void TPickPanel::applyLabels() {
    // No labels come back for a way that does not belong to the star count, and then no row
    // changes.
    const std::vector<std::string> labels = RowLabels(m_stars, m_way);
    for (std::size_t i = 0; i < rows.size() && i < labels.size(); ++i) rows[i]->setLabel(fromUtf8(labels[i]));
    // In group mode the first row keeps "选号：" and the way's label waits.
    if (m_mode == TPickMode::Group && !rows.empty()) {
        m_savedLabel = rows[0]->label();
        rows[0]->setLabel(QString::fromUtf8(kGroupRowLabel));
    }
}

void TPickPanel::setMode(TPickMode mode) {
    // 1 star has no mode buttons, memo or paste button, so it stays as built.
    if (m_stars == 1) return;
    const QString group = QString::fromUtf8(kGroupRowLabel);
    m_mode = mode;
    modeTexts[std::size_t(mode)]->setChecked(true);
    // Direct shows all rows, group only the first, own none.
    for (std::size_t i = 0; i < rows.size(); ++i)
        rows[i]->setVisible(mode == TPickMode::Direct || (mode == TPickMode::Group && i == 0));
    if (mode == TPickMode::Group) {
        // The label is saved only when it is not 选号： already, so choosing group twice does not
        // overwrite the way's label with 选号：.
        if (rows[0]->label() != group) m_savedLabel = rows[0]->label();
        rows[0]->setLabel(group);
    } else if (rows[0]->label() == group) {
        rows[0]->setLabel(m_savedLabel);
    }
    memo->setVisible(mode == TPickMode::Own);
    btnpaste->setVisible(mode == TPickMode::Own);
    setFixedHeight(panelHeight());
    emit heightChanged();
}

int TPickPanel::panelHeight() const {
    if (m_stars > 1 && m_mode == TPickMode::Group) return kGroupHeight;
    return kDirectHeights[std::size_t(m_stars - 1)];
}

void TPickPanel::pasteOwnPick() {
    // The clipboard's valid numbers replace the list; no tip.
    FillOwnPickMemo(m_stars, QApplication::clipboard()->text(), memo);
}

}  // namespace cf
