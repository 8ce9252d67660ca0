/*
 * Builds the skinned message box and the two functions that show a message modally. setMessage
 * sets the caption, the elided text, the icon and the buttons, then grows the box to fit the text
 * and centres it. placeButtons lays the buttons along the bottom edge, and resizeEvent calls it
 * again on each size change. Clicks, Escape and Enter end the modal run through done() with
 * ResultOk or ResultOther. ShowSysMsg uses QMessageBox instead, with its own mapping of styles to
 * icons.
 */
#include "shell/dialogs/ui/MsgBox.h"

#include "shell/dialogs/ui/Skin.h"

#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QToolButton>

namespace cf {

namespace {

constexpr int kTitleHeight = 30;
constexpr int kButtonW = 55;
constexpr int kButtonH = 22;
constexpr int kMsgLeft = 62;
// The message and the icon start 16 pixels under the title strip, at 46.
constexpr int kMsgTop = kTitleHeight + 16;
constexpr int kMsgWidth = 227;

// Indexed by style minus 1: style 1 takes the first name and style 4 the last.
const char* const kIcons[4] = {"msginfo", "msgerror", "msgwarn", "msgquestion"};

}  // namespace

Tfmmsg::Tfmmsg(QWidget* parent) : TFmbase(parent) {
    setObjectName(QStringLiteral("fmmsg"));
    setWindowTitle(QStringLiteral("消息"));
    setAttribute(Qt::WA_StyledBackground);
    setProperty("skin", QStringLiteral("dialog"));
    setMinimumSize(100, 100);
    resize(331, 138);

    const TitleStrip title = buildDialogTitle(QStringLiteral("提示"), kTitleHeight);
    lbtitle = title.title;
    closebtn = title.close;

    imgico = new QLabel(this);
    imgico->setObjectName(QStringLiteral("imgico"));
    imgico->setGeometry(18, kMsgTop - 2, 32, 32);

    lblmsg = new QLabel(this);
    lblmsg->setObjectName(QStringLiteral("lblmsg"));
    lblmsg->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    lblmsg->setWordWrap(true);
    lblmsg->setTextInteractionFlags(Qt::TextSelectableByMouse);
    lblmsg->setTextFormat(Qt::PlainText);
    lblmsg->setGeometry(kMsgLeft, kMsgTop, kMsgWidth, 40);

    btnok = new QPushButton(QStringLiteral("确 定"), this);
    btnok->setObjectName(QStringLiteral("btnok"));
    btnok->setDefault(true);
    btnclose = new QPushButton(QStringLiteral("取 消"), this);
    btnclose->setObjectName(QStringLiteral("btnclose"));
    for (QPushButton* b : {btnok, btnclose}) {
        // Enter presses the button that has the focus (btnok when none has).
        b->setAutoDefault(true);
        b->resize(kButtonW, kButtonH);
        b->setProperty("skin", QStringLiteral("dlgbtn"));
    }

    connect(btnok, &QPushButton::clicked, this, [this] { done(ResultOk); });
    connect(btnclose, &QPushButton::clicked, this, [this] { done(ResultOther); });
    connect(closebtn, &QToolButton::clicked, this, [this] { done(ResultOther); });
    // Lays the box out once for style 1 with no text, so the size and the buttons are set before
    // any message. setMessage writes the caption with a colon, hence the two lines after it.
    setMessage(QString(), QStringLiteral("提示"), 1);
    // Until a message is set: the box's own caption and title.
    setWindowTitle(QStringLiteral("消息"));
    lbtitle->setText(QStringLiteral("提示"));
}

// Walks the text one line at a time. The loop also runs when at equals the size, so a text ending
// in a line break keeps it: "a\n" gives "a\n", and an empty text gives an empty string. With seven
// lines, the first six are copied, each followed by a break. On the seventh the last break is
// chopped and "…" appended, so the cut sits at the end of the sixth line.
QString elideMessageText(const QString& text) {
    static const QString kEllipsis = QStringLiteral("…");
    QString out;
    int lines = 0;
    qsizetype at = 0;
    while (at <= text.size()) {
        qsizetype end = text.indexOf(QLatin1Char('\n'), at);
        if (end < 0) end = text.size();
        if (lines == kMaxMessageLines) {
            out.chop(1);  // the line break before the cut
            out += kEllipsis;
            break;
        }
        const QStringView line = QStringView(text).mid(at, end - at);
        // A line of 100 characters keeps its first 80 and gets "…".
        if (line.size() > kMaxMessageLineChars) {
            out += line.left(kMaxMessageLineChars);
            out += kEllipsis;
        } else {
            out += line;
        }
        ++lines;
        if (end == text.size()) break;
        out += QLatin1Char('\n');
        at = end + 1;
    }
    return out;
}

void Tfmmsg::setMessage(const QString& text, const QString& caption, int style) {
    // A style outside 1 to 4 is shown as style 1, which keeps the icon index in range.
    m_style = (style >= 1 && style <= 4) ? style : 1;
    setWindowTitle(caption);
    lbtitle->setText(caption + QStringLiteral(":"));
    lblmsg->setText(elideMessageText(text));
    imgico->setPixmap(skinPixmap(QString::fromLatin1(kIcons[m_style - 1]), QSize(32, 32)));
    // Only the question style shows the second button.
    btnclose->setVisible(m_style == 4);

    // The box grows downwards when the text needs more lines.
    const int textH = std::max(32, lblmsg->heightForWidth(kMsgWidth));
    lblmsg->resize(kMsgWidth, textH);
    // The height is the text's top, the text, an 18-pixel gap, the button and a 14-pixel margin.
    // For text 32 pixels high this is 46 + 32 + 18 + 22 + 14 = 132, below the 138 minimum, so the
    // box stays 138 high. The width never shrinks and is at least 250.
    const int needH = kMsgTop + textH + 18 + kButtonH + 14;
    resize(std::max(width(), 250), std::max(138, needH));
    placeButtons();
    centreOnScreen();
}

void Tfmmsg::placeButtons() {
    // Buttons sit 14 pixels above the bottom edge. For style 4 the pair is 2 × 55 + 10 = 120 wide.
    // In a 331-wide box it starts at (331 − 120) / 2 = 105, and the second button sits at 170. For
    // the other styles the single button is at (331 − 55) / 2 = 138.
    const int top = height() - kButtonH - 14;
    if (m_style == 4) {
        const int pair = 2 * kButtonW + 10;
        const int x = (width() - pair) / 2;
        btnok->move(x, top);
        btnclose->move(x + kButtonW + 10, top);
    } else {
        btnok->move((width() - kButtonW) / 2, top);
    }
}

void Tfmmsg::resizeEvent(QResizeEvent* event) {
    TFmbase::resizeEvent(event);
    // The child named Label2, if there is one, is stretched to the new width at the title height,
    // and the buttons follow the new bottom edge.
    if (auto* strip = findChild<QWidget*>(QStringLiteral("Label2"))) strip->resize(width(), kTitleHeight);
    placeButtons();
}

// Keys that the focused child does not take arrive here. Escape gives ResultOther, Enter or Return
// gives ResultOk, and other keys go to the base class.
void Tfmmsg::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape) {
        done(ResultOther);
        return;
    }
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        done(ResultOk);
        return;
    }
    TFmbase::keyPressEvent(event);
}

int ShowMsg(const QString& text, const QString& caption, int style) {
    // The QPointer guards the delete in case the box was destroyed during the modal loop. Any
    // result other than ResultOk, including the default for a window closed some other way, is
    // reported as ResultOther.
    QPointer<Tfmmsg> box = new Tfmmsg;
    box->setMessage(text, caption, style);
    const int r = box->execModal(Tfmmsg::ResultOther);
    delete box.data();
    return r == Tfmmsg::ResultOk ? Tfmmsg::ResultOk : Tfmmsg::ResultOther;
}

int ShowSysMsg(const QString& text, const QString& caption, int style) {
    // Every style that reaches the box sets icon; an unknown style returns 0 before any box is
    // built.
    QMessageBox::Icon icon;
    QMessageBox::StandardButtons buttons = QMessageBox::Ok;
    switch (style) {
        case 1:
            icon = QMessageBox::Information;
            break;
        case 2:
            icon = QMessageBox::Warning;
            break;
        case 3:
            icon = QMessageBox::Critical;
            break;
        case 4:
            icon = QMessageBox::Question;
            buttons = QMessageBox::Ok | QMessageBox::Cancel;
            break;
        default:
            return 0;
    }
    QMessageBox box(icon, caption, text, buttons);
    box.setObjectName(QStringLiteral("sysmsgbox"));
    box.setWindowFlag(Qt::WindowStaysOnTopHint, true);
    const int answer = box.exec();
    // Styles 1 to 3 return 0 whatever was pressed. For style 4, exec gives the pressed standard
    // button, so OK maps to 1 and anything else to 2.
    if (style != 4) return 0;
    return answer == QMessageBox::Ok ? 1 : 2;
}

}  // namespace cf
