// The client's side of the program directory: the user's data directory
// Qt names (QStandardPaths) is the one chengfeng-cli names without Qt, so
// both meet in the same files.

#include "TempDir.h"
#include "platform/ProgramDirectory.h"
#include "platform/ui/ClientDirectory.h"

#include <QCoreApplication>
#include <QDir>
#include <QStandardPaths>
#include <QTest>

namespace {

// A path as Qt writes it (forward slashes on Windows too).
QString qtPath(const std::filesystem::path& p) {
    return QDir::fromNativeSeparators(QString::fromStdU16String(p.u16string()));
}

}  // namespace

class ClientDirectoryTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { QCoreApplication::setApplicationName(QStringLiteral("chengfeng")); }
    void qtAndTheCommandsNameTheSameDirectory_data();
    void qtAndTheCommandsNameTheSameDirectory();
    void aWritableCopyKeepsItsFilesBesideItself();
};

void ClientDirectoryTest::qtAndTheCommandsNameTheSameDirectory_data() {
    QTest::addColumn<QByteArray>("xdg");
    QTest::newRow("XDG_DATA_HOME unset") << QByteArray();
    QTest::newRow("XDG_DATA_HOME set") << QByteArray("/srv/data home");
}

void ClientDirectoryTest::qtAndTheCommandsNameTheSameDirectory() {
    QFETCH(QByteArray, xdg);
    cf::test::TempDir home;
    const QByteArray oldHome = qgetenv("HOME"), oldXdg = qgetenv("XDG_DATA_HOME");
    const bool hadXdg = qEnvironmentVariableIsSet("XDG_DATA_HOME");
    qputenv("HOME", home.path().string().c_str());
    if (xdg.isEmpty())
        qunsetenv("XDG_DATA_HOME");
    else
        qputenv("XDG_DATA_HOME", xdg);

    const QString qt = QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation);
    const std::filesystem::path plain = cf::userDataDirectory();

    qputenv("HOME", oldHome);
    if (hadXdg)
        qputenv("XDG_DATA_HOME", oldXdg);
    else
        qunsetenv("XDG_DATA_HOME");
    QCOMPARE(qtPath(plain), qt);
}

void ClientDirectoryTest::aWritableCopyKeepsItsFilesBesideItself() {
    // This test's executable lies in the build tree: not installed and
    // writable, so nothing is made in the user's data directory.
    cf::test::TempDir home;
    const QByteArray oldHome = qgetenv("HOME");
    qputenv("HOME", home.path().string().c_str());
    const std::filesystem::path dir = cf::clientProgramDirectory();
    qputenv("HOME", oldHome);
    QCOMPARE(qtPath(dir), QCoreApplication::applicationDirPath());
    QVERIFY(std::filesystem::is_empty(home.path()));
}

QTEST_GUILESS_MAIN(ClientDirectoryTest)
#include "ClientDirectoryTest.moc"
