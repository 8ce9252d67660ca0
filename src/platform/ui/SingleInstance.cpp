#include "platform/ui/SingleInstance.h"

#include "platform/FileIo.h"

#include <QCryptographicHash>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QPointer>

#include <algorithm>

#ifdef Q_OS_WIN
#include <windows.h>
#endif

namespace cf {

namespace {

QString userName() {
    QString u = qEnvironmentVariable("USER");
    if (u.isEmpty()) u = qEnvironmentVariable("USERNAME");
    if (u.isEmpty()) u = QDir::home().dirName();
    return u;
}

}  // namespace

SingleInstance::SingleInstance(QString executablePath, QString lockDir, QObject* parent) : QObject(parent) {
    if (lockDir.isEmpty()) lockDir = QDir::tempPath();
    // The lock is per user, as a session's named mutex would be.
    const QString user =
        QString::fromLatin1(QCryptographicHash::hash(userName().toUtf8(), QCryptographicHash::Sha1).toHex().left(8));
    m_lockPath = QDir(lockDir).filePath(QStringLiteral("kwlmtr-%1.lock").arg(user));
    m_serverName = serverNameFor(executablePath);
}

SingleInstance::~SingleInstance() = default;

QString SingleInstance::serverNameFor(const QString& executablePath) {
    const QString canonical = QFileInfo(executablePath).absoluteFilePath();
    const QByteArray key = (userName() + QLatin1Char('\n') + canonical).toUtf8();
    return QStringLiteral("chengfeng-") +
           QString::fromLatin1(QCryptographicHash::hash(key, QCryptographicHash::Sha256).toHex().left(24));
}

bool SingleInstance::tryAcquire() {
    try {
        m_lock = DirectoryLock::acquireFile(std::filesystem::path(m_lockPath.toStdU16String()),
                                            DirectoryLock::Holder::Client, {});
    } catch (const StreamError& e) {
        // The lock cannot be made at all (no writable temp directory): run
        // without the guard rather than never start.
        qWarning("chengfeng: cannot create the instance lock %s (%s)", qPrintable(m_lockPath), e.describe().c_str());
        return true;
    }
    return m_lock.held();
}

bool SingleInstance::listen() {
    if (m_server) return true;
    m_server = new QLocalServer(this);
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    connect(m_server, &QLocalServer::newConnection, this, &SingleInstance::onNewConnection);
    if (m_server->listen(m_serverName)) return true;
    // A socket file left by a copy that crashed: we hold the lock, so it is
    // not in use.
    QLocalServer::removeServer(m_serverName);
    return m_server->listen(m_serverName);
}

void SingleInstance::onNewConnection() {
    while (QLocalSocket* sock = m_server->nextPendingConnection()) {
        connect(sock, &QLocalSocket::disconnected, sock, &QObject::deleteLater);
        connect(sock, &QLocalSocket::readyRead, this, [this, sock] {
            while (sock->canReadLine()) {
                const QByteArray line = sock->readLine(32).trimmed();
                bool ok = false;
                const int message = line.toInt(&ok);
                if (ok && m_handler) m_handler(message);
                sock->write("ok\n");
                sock->flush();
            }
            // Nobody sends long lines: drop a sender that does.
            if (sock->bytesAvailable() > 64) sock->abort();
        });
    }
}

bool SingleInstance::sendToRunning(int message, int timeoutMs) {
    QElapsedTimer clock;
    clock.start();
    QLocalSocket sock;
    sock.connectToServer(m_serverName);
    if (!sock.waitForConnected(timeoutMs)) return false;
#ifdef Q_OS_WIN
    // Windows lets only the foreground process (this one, just started by
    // the user) hand the foreground on: the running copy may then bring its
    // window to the front instead of only flashing its task-bar button.
    ULONG server = 0;
    if (::GetNamedPipeServerProcessId(reinterpret_cast<HANDLE>(sock.socketDescriptor()), &server) && server)
        ::AllowSetForegroundWindow(server);
    else
        ::AllowSetForegroundWindow(ASFW_ANY);
#endif
    sock.write(QByteArray::number(message) + '\n');
    if (!sock.waitForBytesWritten(std::max(1, timeoutMs - int(clock.elapsed())))) return false;
    while (!sock.canReadLine()) {
        const int left = timeoutMs - int(clock.elapsed());
        if (left <= 0 || !sock.waitForReadyRead(left)) return false;
    }
    return sock.readLine().trimmed() == "ok";
}

}  // namespace cf
