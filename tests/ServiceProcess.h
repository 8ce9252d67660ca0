#pragma once
// chengfeng-service run by a test on loopback: free ports unless given, its
// store in a file the test names; the "listening" line gives the ports.

#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QString>
#include <QStringList>

#include <csignal>

namespace cf::test {

class ServiceProcess {
public:
    ~ServiceProcess() { stop(); }

    static QString program() { return qEnvironmentVariable("CF_BIN_DIR") + QStringLiteral("/chengfeng-service"); }

    // Starts the service and waits for its "listening" line. False (with the
    // reason in error()) when it does not come. input goes to its standard
    // input (the passwords of "--add-user NAME").
    bool start(const QString& db, const QStringList& extra, quint16 http = 0, quint16 data = 0,
               const QByteArray& input = {}) {
        stop();
        m_proc.setProgram(program());
        m_proc.setArguments(QStringList{"--db", db, "--http-port", QString::number(http), "--data-port",
                                        QString::number(data)} +
                            extra);
        m_proc.setProcessChannelMode(QProcess::SeparateChannels);
        // Its log goes beside the store (nobody reads it while it runs).
        m_proc.setStandardErrorFile(db + QStringLiteral(".log"), QIODevice::Append);
        m_proc.start();
        if (!m_proc.waitForStarted(5000)) return fail("not started");
        m_proc.write(input);
        m_proc.closeWriteChannel();
        QElapsedTimer t;
        t.start();
        while (!m_proc.canReadLine()) {
            if (t.elapsed() > 15000 || m_proc.state() == QProcess::NotRunning)
                return fail(QStringLiteral("no listening line (log: %1.log)").arg(db));
            m_proc.waitForReadyRead(100);
        }
        const QString line = QString::fromUtf8(m_proc.readLine()).trimmed();
        const auto m =
            QRegularExpression("^listening http=127\\.0\\.0\\.1:(\\d+) data=127\\.0\\.0\\.1:(\\d+)$").match(line);
        if (!m.hasMatch()) return fail(line);
        httpPort = static_cast<quint16>(m.captured(1).toUInt());
        dataPort = static_cast<quint16>(m.captured(2).toUInt());
        return true;
    }

    // SIGTERM, then kill when it does not end.
    void stop() {
        if (m_proc.state() == QProcess::NotRunning) return;
        ::kill(static_cast<pid_t>(m_proc.processId()), SIGTERM);
        if (!m_proc.waitForFinished(5000)) {
            m_proc.kill();
            m_proc.waitForFinished(3000);
        }
    }

    QString base() const { return QStringLiteral("http://127.0.0.1:%1/").arg(httpPort); }
    const QString& error() const { return m_error; }
    QProcess& process() { return m_proc; }

    quint16 httpPort = 0;
    quint16 dataPort = 0;

private:
    bool fail(const QString& why) {
        m_error = why;
        return false;
    }
    QProcess m_proc;
    QString m_error;
};

}  // namespace cf::test
