#pragma once
// A draw source: the operator's command, run every interval, whose standard
// output lists draws as "issue,number" lines. The service fetches nothing
// itself; whatever reaches the real results (a script calling a web page,
// reading a feed, querying a database) is the operator's.
//
// The command runs without a shell, in a process group of its own, with
// nothing on its standard input. A run counts only when it ends by itself
// within the interval, with exit code 0 and at most kMaxOutput bytes on
// standard output; otherwise it is killed (with whatever it started) and
// nothing it printed is taken. The lines of a run that counts are read like
// an imported history (DrawIntake): bad lines are logged with their text,
// new draws are stored, draws already stored are passed over quietly, and
// the same issue with another number is refused and logged loudly every
// time it comes.

#include "service/Store.h"

#include <QObject>
#include <QProcess>
#include <QStringList>
#include <QTimer>

#include <set>
#include <string>

namespace cf::service {

class DrawCommand : public QObject {
    Q_OBJECT
public:
    static constexpr qint64 kMaxOutput = 1024 * 1024;
    static constexpr qint64 kMaxErrorShown = 2048;

    // The words of a command line: split at blanks; double quotes make
    // one word of what they enclose, blanks included, and three double
    // quotes in a row stand for one. Empty when there is no word.
    static QStringList split(const QString& command);

    DrawCommand(Store& store, QStringList command, int intervalSecs, QObject* parent = nullptr);
    ~DrawCommand() override;

    void start();  // a run at once, then one every interval
    void stop();   // no more runs; a run under way is killed
    bool running() const { return timer_.isActive(); }

signals:
    void stored();  // a run stored draws

private:
    void tick();
    void onOutput();
    void onFinished(int exitCode, QProcess::ExitStatus status);
    void kill();
    void take(const std::string& text);
    void say(const std::string& line, bool always = false);

    Store& store_;
    QStringList command_;
    int interval_;
    QTimer timer_;
    QProcess* proc_ = nullptr;
    QByteArray out_, err_;
    bool tooMuch_ = false;
    bool late_ = false;
    // Messages of the run before and of this one: one said in the run
    // before is not said again, so a source that keeps printing the same
    // old line does not fill the log.
    std::set<std::string> saidBefore_, said_;
};

}  // namespace cf::service
