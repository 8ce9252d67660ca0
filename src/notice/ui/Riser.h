#pragma once
// TfrmRiser, the notice: a small borderless window that pops up in the
// corner next to the task bar, above the other windows and without taking
// the focus, showing a page filled in from the template "prompt.htm". The
// page is written beside the program under "tmp/" with its images and shown
// in a text browser; it talks back through "popwin30:" addresses (close,
// mouse over, mouse out), and its other links open in the default browser.
// At most one notice exists; a new one replaces it.

#include "notice/MsgInfo.h"
#include "shell/dialogs/WindowLayout.h"

#include <QPointer>
#include <QString>
#include <QWidget>

#include <filesystem>
#include <utility>
#include <vector>

class QCheckBox;
class QLabel;
class QTextBrowser;
class QTimer;
class QUrl;

namespace cf {

class IUrlOpener;

class TfrmRiser : public QWidget {
    Q_OBJECT
public:
    static constexpr int AutoCloseMs = 10000;  // Timer2
    static constexpr int MoveDelayMs = 5;      // Timer1

    // The notice on screen, or null.
    static TfrmRiser* current();
    // Shows a notice of width x height page pixels (the window is 2 wider)
    // for parent (brought forward when the notice is clicked), replacing any
    // notice shown. msgId: a notice the user may turn off for good (then the
    // check box "不再提示此条信息" is shown); a turned-off id shows nothing
    // and gives null. stays: no closing after 10 seconds.
    static TfrmRiser* ShowNotice(QWidget* parent, const std::filesystem::path& programDir, IUrlOpener& opener,
                                 const QString& title, const QString& content, const QString& msgId, int width,
                                 int height, bool stays);
    // Closes the notice if one is shown.
    static void CloseNotice();

    // The files written under "tmp/" for each notice: resource, file.
    static const std::vector<std::pair<QString, QString>>& PageFiles();

    // What the page asks by opening an address.
    void handleAddress(const QUrl& url);

    QTimer* Timer1;  // moves the window to its place, once
    QTimer* Timer2;  // closes the window, once
    QTextBrowser* webmain;
    QCheckBox* chkmsg;
    QLabel* Panel1;
    TBounds _taskrect;  // the task bar, relative to the screen (empty when none)
    int _taskdir = TaskBottom;
    QPointer<QWidget> _clickForm;
    bool bPos = false;
    TMsgInfo objini;
    int iwebwidth = 0;
    int iwebheigth = 0;
    QString tmppath;
    QString MsgID;
    bool Showbtn = false;

protected:
    void enterEvent(QEnterEvent* e) override;
    void leaveEvent(QEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void closeEvent(QCloseEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    TfrmRiser(const std::filesystem::path& programDir, IUrlOpener& opener);
    void writePageFiles();
    void buildPage(const QString& title, const QString& content, int width, int height);
    void place();
    void moveToPlace();
    void documentComplete();
    void startClosing();

    IUrlOpener& m_opener;
    TBounds m_final;
    bool m_completed = false;
};

}  // namespace cf
