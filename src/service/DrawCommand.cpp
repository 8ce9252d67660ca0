/*
 * Runs an operator's command on a timer and stores the draws its standard output lists. start arms
 * the QTimer and runs at once. Each tick starts one QProcess in a process group of its own, or,
 * finding the previous run still alive, marks it late and kills it. Standard output and a capped
 * slice of standard error gather while the command runs. onFinished decides whether the run counts
 * and only then passes the text to take, which parses it, stores through takeDraws and emits
 * stored; say drops messages repeated within a run or from the run before.
 */
#include "service/DrawCommand.h"

#include "service/DrawIntake.h"
#include "service/DrawSource.h"

#include <csignal>
#include <cstdio>
#include <unistd.h>

namespace cf::service {

QStringList DrawCommand::split(const QString& command) {
    return QProcess::splitCommand(command);
}

DrawCommand::DrawCommand(Store& store, QStringList command, int intervalSecs, QObject* parent)
    : QObject(parent), store_(store), command_(std::move(command)), interval_(intervalSecs), timer_(this) {
    // QTimer takes milliseconds, so 60 s gives 60000; the interval is also each run's time limit,
    // since tick kills a run still alive at the next timeout.
    timer_.setInterval(interval_ * 1000);
    connect(&timer_, &QTimer::timeout, this, &DrawCommand::tick);
}

DrawCommand::~DrawCommand() {
    kill();
}

void DrawCommand::start() {
    if (timer_.isActive()) return;
    timer_.start();
    tick();
}

void DrawCommand::stop() {
    timer_.stop();
    if (!proc_) return;
    // A run under way ends here, unheard: nothing it printed is taken.
    proc_->disconnect(this);
    kill();
    proc_->waitForFinished(1000);
    proc_->deleteLater();
    proc_ = nullptr;
}

void DrawCommand::say(const std::string& line, bool always) {
    // insert is false for a line already said in this run, so a message appears once per run; one
    // said in the previous run stays quiet unless always is set.
    const bool fresh = said_.insert(line).second;
    if (always || (fresh && !saidBefore_.count(line)))
        std::fprintf(stderr, "chengfeng-service: draw source: %s\n", line.c_str());
}

void DrawCommand::kill() {
    if (!proc_ || proc_->state() == QProcess::NotRunning) return;
    // The command's own group: a script's children go with it.
    if (const qint64 pid = proc_->processId(); pid > 0) ::kill(-static_cast<pid_t>(pid), SIGKILL);
    proc_->kill();
}

void DrawCommand::tick() {
    if (proc_) {
        // Still running when the next run is due: that is its time limit.
        late_ = true;
        kill();
        return;
    }
    // Last run's messages become saidBefore_, which say consults to mute repeats.
    saidBefore_ = std::move(said_);
    said_.clear();
    out_.clear();
    err_.clear();
    tooMuch_ = late_ = false;
    proc_ = new QProcess(this);
    proc_->setProgram(command_.first());
    proc_->setArguments(command_.mid(1));
    proc_->setStandardInputFile(QProcess::nullDevice());
    // Run in the child before exec: setpgid(0, 0) makes a new group whose id is the child's pid,
    // as kill expects.
    proc_->setChildProcessModifier([] { ::setpgid(0, 0); });
    connect(proc_, &QProcess::readyReadStandardOutput, this, &DrawCommand::onOutput);
    connect(proc_, &QProcess::readyReadStandardError, this, [this] {
        const QByteArray bytes = proc_->readAllStandardError();
        err_ += bytes.left(kMaxErrorShown - err_.size());
    });
    connect(proc_, &QProcess::finished, this, &DrawCommand::onFinished);
    connect(proc_, &QProcess::errorOccurred, this, [this](QProcess::ProcessError e) {
        // Only a failed start brings no finished signal, so only then is proc_ released here.
        if (e != QProcess::FailedToStart) return;
        say("cannot run " + command_.first().toStdString() + ": " + proc_->errorString().toStdString());
        proc_->deleteLater();
        proc_ = nullptr;
    });
    proc_->start();
}

void DrawCommand::onOutput() {
    const QByteArray bytes = proc_->readAllStandardOutput();
    if (tooMuch_) return;
    // Crossing kMaxOutput drops what was gathered and kills the run; tooMuch_ makes later reads
    // discard their bytes.
    if (out_.size() + bytes.size() > kMaxOutput) {
        tooMuch_ = true;
        out_.clear();
        kill();
        return;
    }
    out_ += bytes;
}

void DrawCommand::onFinished(int exitCode, QProcess::ExitStatus status) {
    onOutput();
    err_ += proc_->readAllStandardError().left(kMaxErrorShown - err_.size());
    proc_->deleteLater();
    proc_ = nullptr;
    std::string why;
    // Checked in this order, so a run killed for its size or its lateness is reported as such, not
    // as ended by a signal.
    if (tooMuch_)
        why = "printed more than " + std::to_string(kMaxOutput / 1024) + " KiB; killed, nothing taken from this run";
    else if (late_)
        why = "did not finish within " + std::to_string(interval_) + " s; killed, nothing taken from this run";
    else if (status == QProcess::CrashExit)
        why = "ended by a signal; nothing taken from this run";
    else if (exitCode != 0)
        why = "exited with code " + std::to_string(exitCode) + "; nothing taken from this run";
    if (!why.empty()) {
        std::string err = err_.trimmed().toStdString();
        for (char& c : err)
            if (static_cast<unsigned char>(c) < 0x20) c = ' ';
        say(command_.first().toStdString() + " " + why + (err.empty() ? "" : " (it said: " + err + ")"));
        return;
    }
    take(out_.toStdString());
}

void DrawCommand::take(const std::string& text) {
    const ParsedDraws parsed = readDrawLines(text, localNowSeconds());
    for (const ImportProblem& p : parsed.problems)
        say("line " + std::to_string(p.line) + " " + quotedLine(text, p.line) + ": " + p.reason + "; skipped");
    for (const ImportDuplicate& d : parsed.duplicates)
        if (!d.sameNumber)
            say("line " + std::to_string(d.line) + " " + quotedLine(text, d.line) + ": the issue is on line " +
                std::to_string(d.first) + " with another number; skipped");
    Intake in;
    try {
        in = takeDraws(store_, parsed.draws);
    } catch (const StoreError& e) {
        say(std::string("draws not stored: ") + e.what(), true);
        return;
    }
    for (const TakenDraw& t : in.draws) {
        // Held draws pass silently; NotNewer follows say's repeat filter, while Stored and
        // Conflict are said every time.
        if (t.outcome == Taken::Held) continue;
        say(describe(t), t.outcome != Taken::NotNewer);
    }
    if (in.count(Taken::Stored) > 0) emit stored();
}

}  // namespace cf::service
