#pragma once
// Starts a program of the program directory, detached, the way the shell's
// "open" would (minimised on Windows). The update feature starts the
// updater through it; tests put their own in its place and see what would
// have been started.

#include <QString>

namespace cf {

class IProgramStarter {
public:
    virtual ~IProgramStarter() = default;
    // False when the program could not be started.
    virtual bool start(const QString& program, const QString& workingDir) = 0;
};

class TDetachedProgramStarter : public IProgramStarter {
public:
    bool start(const QString& program, const QString& workingDir) override;
};

}  // namespace cf
