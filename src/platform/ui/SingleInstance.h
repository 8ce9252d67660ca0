#pragma once
// One running copy per user session. A lock file named "kwlmtr" in the temp
// directory marks the running copy: the system holds its lock for the copy
// and lets it go when the copy ends, however it ends, and taking it writes
// nothing through to the disk (a lock file that waited for the disk cost
// every start a flush). That copy listens on a local socket whose name is
// derived from its executable's absolute path, so a second start of the same
// executable finds it and asks it to show itself.
//
// The local protocol: the caller writes the message number as a decimal line
// ("34779\n"); the running copy handles it and answers "ok\n" once it has.

#include <QObject>
#include <QString>

#include "platform/DirectoryLock.h"

#include <functional>

class QLocalServer;

namespace cf {

class SingleInstance : public QObject {
    Q_OBJECT
public:
    // executablePath: the absolute path of the running executable.
    // lockDir: where the lock file lies (the temp directory by default).
    explicit SingleInstance(QString executablePath, QString lockDir = {}, QObject* parent = nullptr);
    ~SingleInstance() override;

    // Takes the lock without waiting. False when another copy holds it; true
    // also when no lock can be made at all (the program then runs unguarded).
    bool tryAcquire();
    // Starts listening for requests of later starts. Call after tryAcquire.
    bool listen();

    // Second start: sends the message number to the running copy and waits
    // until it has been handled. False when no copy answered in time.
    bool sendToRunning(int message, int timeoutMs = 1500);

    // Called for each message received (on the main thread); the sender gets
    // its answer after the handler has returned.
    void setHandler(std::function<void(int message)> handler) { m_handler = std::move(handler); }

    QString lockFilePath() const { return m_lockPath; }
    QString serverName() const { return m_serverName; }

    // The socket name for an executable (per user and per executable file).
    static QString serverNameFor(const QString& executablePath);

private:
    void onNewConnection();

    QString m_lockPath;
    QString m_serverName;
    DirectoryLock m_lock;
    QLocalServer* m_server = nullptr;
    std::function<void(int)> m_handler;
};

}  // namespace cf
