/*
 * Builds the filter dialog and turns its controls into TFilterChoices. The constructor lays out
 * the title strip, the star and mode radio groups, five banker columns, the kill column, the span
 * and sum groups, and the output area. A star or mode click writes iwsindex or iselindex and then
 * calls relayout, which shows the matching columns and sum boxes. Button1Click reads the controls,
 * runs GenerateNumbers and shows the text and count, while the copy and trend buttons read the
 * output text back.
 */
#include "filter/ui/FilterWindow.h"

#include "shell/dialogs/ui/Skin.h"

#include <QApplication>
#include <QBoxLayout>
#include <QButtonGroup>
#include <QCheckBox>
#include <QClipboard>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QToolButton>

namespace cf {

namespace {

constexpr int kTitleHeight = 30;
constexpr int kClientW = 696;
// kClientW is also the width that relayout shrinks the window back to.
constexpr int kClientH = 592;

QToolButton* quickText(QWidget* parent, const char* name, const QString& caption) {
    auto* t = new QToolButton(parent);
    t->setObjectName(QString::fromLatin1(name));
    t->setText(caption);
    t->setProperty("skin", QStringLiteral("quick"));
    t->setAutoRaise(true);
    t->setFocusPolicy(Qt::NoFocus);
    t->setCursor(Qt::PointingHandCursor);
    return t;
}

void checkAll(QListWidget* list, bool on) {
    for (int i = 0; i < list->count(); ++i) list->item(i)->setCheckState(on ? Qt::Checked : Qt::Unchecked);
}

// Each row's text is its digit 0 to 9, so a checked row d sets bit d. For example, rows 1 and 3
// checked give 0b1010.
TDigitMask checkedDigits(const QListWidget* list) {
    TDigitMask m = 0;
    for (int i = 0; i < list->count(); ++i)
        if (list->item(i)->checkState() == Qt::Checked)
            m = static_cast<TDigitMask>(m | (1u << list->item(i)->text().toInt()));
    return m;
}

QPushButton* dialogButton(QWidget* parent, const char* name, const QString& caption) {
    auto* b = new QPushButton(caption, parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setProperty("skin", QStringLiteral("dlgbtn"));
    b->setCursor(Qt::PointingHandCursor);
    b->setFixedSize(84, 26);
    return b;
}

}  // namespace

Tfmsh::Tfmsh(QWidget* parent) : TFmbase(parent) {
    setObjectName(QStringLiteral("fmsh"));
    setProperty("skin", QStringLiteral("dialog"));
    setAttribute(Qt::WA_StyledBackground);
    setWindowTitle(QStringLiteral("乘风趋势 - 号码过滤"));
    resize(kClientW, kClientH);

    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(1, 1, 1, 1);
    root->setSpacing(0);
    const TitleStrip title = buildDialogTitle(QStringLiteral("乘风趋势 - 号码过滤"), kTitleHeight);
    title.strip->setFixedHeight(kTitleHeight);
    btnmin = makeTitleButton(title.strip, QStringLiteral("btnmin"), QStringLiteral("minbtn"), QStringLiteral("最小化"));
    // The cast assumes the title strip's layout is a QBoxLayout; the button goes in at index 1.
    static_cast<QBoxLayout*>(title.strip->layout())->insertWidget(1, btnmin);
    connect(btnmin, &QToolButton::clicked, this, [this] { showMinimized(); });
    connect(title.close, &QToolButton::clicked, this, &QWidget::close);
    root->addWidget(title.strip);

    auto* body = new QWidget(this);
    body->setObjectName(QStringLiteral("layfilter"));
    auto* bl = new QVBoxLayout(body);
    bl->setContentsMargins(10, 8, 10, 10);
    bl->setSpacing(6);
    root->addWidget(body, 1);

    // Star count and banker mode.
    auto* top = new QHBoxLayout;
    auto* stars = new QButtonGroup(this);
    const QStringList starNames = {QStringLiteral("二星"), QStringLiteral("三星"), QStringLiteral("四星"),
                                   QStringLiteral("五星")};
    for (int n = 2; n <= 5; ++n) {
        auto* rb = new QRadioButton(starNames[n - 2], body);
        rb->setObjectName(QStringLiteral("rb%1").arg(n));
        // The button id is the star count itself, so idClicked passes 2 to 5 straight into
        // iwsindex.
        stars->addButton(rb, n);
        rbws[std::size_t(n - 2)] = rb;
        top->addWidget(rb);
    }
    // These defaults match iwsindex = 2 and iselindex = 0.
    rbws[0]->setChecked(true);
    top->addSpacing(30);
    auto* modes = new QButtonGroup(this);
    RadioButton4 = new QRadioButton(QStringLiteral("组选"), body);
    RadioButton4->setObjectName(QStringLiteral("RadioButton4"));
    RadioButton5 = new QRadioButton(QStringLiteral("直选"), body);
    RadioButton5->setObjectName(QStringLiteral("RadioButton5"));
    // Ids 0 and 1 match iselindex: 0 for group, 1 for direct.
    modes->addButton(RadioButton4, 0);
    modes->addButton(RadioButton5, 1);
    RadioButton4->setChecked(true);
    top->addWidget(RadioButton4);
    top->addWidget(RadioButton5);
    top->addStretch();
    bl->addLayout(top);
    connect(stars, &QButtonGroup::idClicked, this, [this](int n) {
        iwsindex = n;
        relayout();
    });
    connect(modes, &QButtonGroup::idClicked, this, [this](int m) {
        iselindex = m;
        relayout();
    });

    // The banker columns, the kill column, and the span and sum groups.
    auto* mid = new QHBoxLayout;
    mid->setSpacing(6);
    auto* cols = new QHBoxLayout;
    cols->setSpacing(4);
    const QStringList headers = {QStringLiteral("胆码"), QStringLiteral("第二位"), QStringLiteral("第三位"),
                                 QStringLiteral("第四位"), QStringLiteral("第五位")};
    const char* listNames[] = {"lbsel", "lbsel2", "lbsel3", "lbsel4", "lbsel5"};
    for (int i = 0; i < 5; ++i) {
        // buildColumn stores the new list in lbsel[i] through its reference parameter.
        columns[std::size_t(i)] = buildColumn(i, headers[i], lbsel[std::size_t(i)], listNames[i]);
        cols->addWidget(columns[std::size_t(i)]);
    }
    // Found by the name that buildColumn gives only to column 0's header.
    txt1 = columns[0]->findChild<QLabel*>(QStringLiteral("txt1"));
    // Index 5 selects the kill column's object names.
    laydel = buildColumn(5, QStringLiteral("杀胆码"), lbdel, "lbdel");
    cols->addWidget(laydel);
    cols->addStretch();
    mid->addLayout(cols, 1);
    auto* groups = new QVBoxLayout;
    groups->setSpacing(6);
    groups->addWidget(buildSpanGroup());
    groups->addWidget(buildSumGroup());
    groups->addStretch();
    mid->addLayout(groups);
    bl->addLayout(mid);

    // Generation and the result.
    auto* gen = new QHBoxLayout;
    Button1 = dialogButton(body, "Button1", QStringLiteral("生成号码"));
    gen->addWidget(Button1);
    gen->addStretch();
    bl->addLayout(gen);
    mmh = new QPlainTextEdit(body);
    mmh->setObjectName(QStringLiteral("mmh"));
    mmh->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // 100000 numbers are one long line: laid out once, without shaping.
    QFont f = mmh->font();
    f.setStyleStrategy(QFont::PreferNoShaping);
    f.setKerning(false);
    mmh->setFont(f);
    bl->addWidget(mmh, 1);
    auto* out = new QHBoxLayout;
    txtcount = new QLabel(body);
    txtcount->setObjectName(QStringLiteral("txtcount"));
    out->addWidget(txtcount);
    out->addStretch();
    Button2 = dialogButton(body, "Button2", QStringLiteral("复制号码"));
    Button3 = dialogButton(body, "Button3", QStringLiteral("查看趋势"));
    out->addWidget(Button2);
    out->addWidget(Button3);
    bl->addLayout(out);
    connect(Button1, &QPushButton::clicked, this, &Tfmsh::Button1Click);
    connect(Button2, &QPushButton::clicked, this, &Tfmsh::Button2Click);
    connect(Button3, &QPushButton::clicked, this, &Tfmsh::Button3Click);

    // Runs after every control exists, since it uses txt1, columns and hz. For the default
    // two-star group mode, it hides columns 2 to 5 and the sum boxes above 18.
    relayout();
}

// The index must be 0 to 5: 0 to 4 are the banker columns and 5 is the kill column, and it indexes
// the name tables below.
QWidget* Tfmsh::buildColumn(int index, const QString& header, QListWidget*& list, const char* listName) {
    auto* col = new QWidget(this);
    col->setObjectName(index < 5 ? QStringLiteral("laysel%1").arg(index + 1) : QStringLiteral("laydel"));
    col->setProperty("skin", QStringLiteral("filtercolumn"));
    col->setAttribute(Qt::WA_StyledBackground);
    col->setFixedWidth(62);
    auto* vl = new QVBoxLayout(col);
    vl->setContentsMargins(2, 2, 2, 2);
    vl->setSpacing(2);
    auto* head = new QLabel(header, col);
    head->setObjectName(index == 0 ? QStringLiteral("txt1") : QString());
    head->setProperty("role", QStringLiteral("columnhead"));
    head->setAlignment(Qt::AlignCenter);
    vl->addWidget(head);
    list = new QListWidget(col);
    list->setObjectName(QString::fromLatin1(listName));
    list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    list->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    for (int d = 0; d < 10; ++d) {
        auto* item = new QListWidgetItem(QString::number(d), list);
        // The row's check is flipped by the click handler below only: were
        // the item user-checkable too, a click on the box itself would flip
        // it twice.
        item->setFlags(Qt::ItemIsEnabled);
        item->setCheckState(Qt::Unchecked);
    }
    // A click anywhere on a row, its box included, flips its check once.
    connect(list, &QListWidget::itemClicked, this, [](QListWidgetItem* item) {
        item->setCheckState(item->checkState() == Qt::Checked ? Qt::Unchecked : Qt::Checked);
    });
    // The height fits exactly ten rows plus the frame, so no scrolling is needed.
    list->setFixedHeight(10 * list->sizeHintForRow(0) + 2 * list->frameWidth() + 2);
    vl->addWidget(list);
    auto* hl = new QHBoxLayout;
    hl->setSpacing(0);
    // "全" and "清": Text2/Text3 (column 1), txtq2/txtc2 … txtq5/txtc5, Text5/Text6 (kill).
    static const char* const allNames[] = {"Text2", "txtq2", "txtq3", "txtq4", "txtq5", "Text5"};
    static const char* const noneNames[] = {"Text3", "txtc2", "txtc3", "txtc4", "txtc5", "Text6"};
    QToolButton* all = quickText(col, allNames[index], QStringLiteral("全"));
    QToolButton* none = quickText(col, noneNames[index], QStringLiteral("清"));
    // The lambdas capture this copy of the pointer rather than the reference parameter.
    QListWidget* target = list;
    connect(all, &QToolButton::clicked, this, [target] { checkAll(target, true); });
    connect(none, &QToolButton::clicked, this, [target] { checkAll(target, false); });
    hl->addStretch();
    hl->addWidget(all);
    hl->addWidget(none);
    hl->addStretch();
    vl->addLayout(hl);
    vl->addStretch();
    return col;
}

QWidget* Tfmsh::buildSpanGroup() {
    auto* g = new QGroupBox(QStringLiteral("跨度"), this);
    g->setObjectName(QStringLiteral("gbkd"));
    auto* vl = new QVBoxLayout(g);
    vl->setSpacing(2);
    auto* senses = new QHBoxLayout;
    rbkd = new QRadioButton(QStringLiteral("排除"), g);
    rbkd->setObjectName(QStringLiteral("rbkd"));
    RadioButton2 = new QRadioButton(QStringLiteral("包含"), g);
    RadioButton2->setObjectName(QStringLiteral("RadioButton2"));
    rbkd->setChecked(true);
    senses->addWidget(rbkd);
    senses->addWidget(RadioButton2);
    senses->addStretch();
    QToolButton* all = quickText(g, "Text7", QStringLiteral("全"));
    QToolButton* none = quickText(g, "Text8", QStringLiteral("清"));
    senses->addWidget(all);
    senses->addWidget(none);
    vl->addLayout(senses);
    auto* grid = new QGridLayout;
    grid->setHorizontalSpacing(2);
    grid->setVerticalSpacing(1);
    for (int s = 0; s <= 9; ++s) {
        auto* box = new QCheckBox(QString::number(s), g);
        box->setObjectName(QStringLiteral("kd%1").arg(s));
        kd[std::size_t(s)] = box;
        // The ten spans fill two rows of five.
        grid->addWidget(box, s / 5, s % 5);
    }
    vl->addLayout(grid);
    connect(all, &QToolButton::clicked, this, [this] {
        for (QCheckBox* b : kd) b->setChecked(true);
    });
    connect(none, &QToolButton::clicked, this, [this] {
        for (QCheckBox* b : kd) b->setChecked(false);
    });
    return g;
}

QWidget* Tfmsh::buildSumGroup() {
    auto* g = new QGroupBox(QStringLiteral("和值"), this);
    g->setObjectName(QStringLiteral("gbhz"));
    auto* vl = new QVBoxLayout(g);
    vl->setSpacing(2);
    auto* senses = new QHBoxLayout;
    rbhz = new QRadioButton(QStringLiteral("排除"), g);
    rbhz->setObjectName(QStringLiteral("rbhz"));
    rbhzin = new QRadioButton(QStringLiteral("包含"), g);
    rbhzin->setObjectName(QStringLiteral("RadioButton3"));
    rbhz->setChecked(true);
    senses->addWidget(rbhz);
    senses->addWidget(rbhzin);
    senses->addStretch();
    QToolButton* none = quickText(g, "Text1", QStringLiteral("清"));
    senses->addWidget(none);
    vl->addLayout(senses);
    auto* boxes = new QWidget(g);
    auto* grid = new QGridLayout(boxes);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setHorizontalSpacing(2);
    grid->setVerticalSpacing(1);
    for (int s = 0; s <= kMaxSum; ++s) {
        auto* box = new QCheckBox(QString::number(s), boxes);
        box->setObjectName(QStringLiteral("hz%1").arg(s));
        hz[std::size_t(s)] = box;
        // The 46 sums fill eight columns across six rows.
        grid->addWidget(box, s / 8, s % 8);
    }
    // The group keeps its size whichever boxes are shown.
    boxes->setFixedHeight(boxes->sizeHint().height());
    vl->addWidget(boxes);
    vl->addStretch();
    // Hidden boxes included.
    connect(none, &QToolButton::clicked, this, [this] {
        for (QCheckBox* b : hz) b->setChecked(false);
    });
    return g;
}

void Tfmsh::relayout() {
    const int n = iwsindex;
    // Boxes above the largest sum are hidden and keep their state.
    for (int s = 0; s <= kMaxSum; ++s) hz[std::size_t(s)]->setVisible(s <= 9 * n);
    const bool direct = iselindex == 1;
    txt1->setText(direct ? QStringLiteral("第一位") : QStringLiteral("胆码"));
    // The kill column follows the last shown banker column.
    for (int i = 1; i < 5; ++i) columns[std::size_t(i)]->setVisible(direct && i < n);
    // Fewer columns: the window goes back to its own width (more columns
    // widen it by themselves).
    if (QLayout* l = layout()) {
        l->activate();
        // The width never goes below kClientW or the layout's minimum, and a maximised window is
        // left alone.
        const int want = std::max(kClientW, minimumSizeHint().width());
        if (width() > want && !isMaximized()) resize(want, height());
    }
}

TFilterChoices Tfmsh::readChoices() const {
    TFilterChoices s;
    s.stars = iwsindex;
    s.direct = iselindex == 1;
    // All five lists are read, but GenerateNumbers uses only bankers[0] in group mode and
    // bankers[0..n-1] in direct mode, so checks in hidden columns have no effect.
    for (std::size_t i = 0; i < lbsel.size(); ++i) s.bankers[i] = checkedDigits(lbsel[i]);
    s.kill = checkedDigits(lbdel);
    s.spanInclude = RadioButton2->isChecked();
    for (int v = 0; v <= 9; ++v)
        if (kd[std::size_t(v)]->isChecked()) s.spans = static_cast<std::uint16_t>(s.spans | (1u << v));
    s.sumInclude = rbhzin->isChecked();
    for (int v = 0; v <= kMaxSum; ++v)
        if (hz[std::size_t(v)]->isChecked()) s.sums |= std::uint64_t(1) << v;
    return s;
}

void Tfmsh::Button1Click() {
    mmh->clear();
    const TFilterResult r = GenerateNumbers(readChoices());
    // Latin-1 is enough, since the text holds only digits and blanks.
    mmh->setPlainText(QString::fromLatin1(r.text.data(), qsizetype(r.text.size())));
    txtcount->setText(QString::fromStdString(FilterCountText(r.count)));
}

void Tfmsh::Button2Click() {
    // trimmed() removes the edge whitespace before copying.
    QApplication::clipboard()->setText(mmh->toPlainText().trimmed());
    emit tipRequested(QStringLiteral("复制成功！"), 1000);
}

void Tfmsh::Button3Click() {
    // Sends the current iwsindex together with the output list's trimmed text.
    emit viewTrendRequested(iwsindex, mmh->toPlainText().trimmed());
}

}  // namespace cf
