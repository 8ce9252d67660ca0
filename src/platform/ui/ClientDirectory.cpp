#include "platform/ui/ClientDirectory.h"

#include "platform/ProgramDirectory.h"

#include <QCoreApplication>
#include <QStandardPaths>

namespace cf {

namespace {

std::filesystem::path toPath(const QString& s) {
    return std::filesystem::path(s.toStdU16String());
}

}  // namespace

std::filesystem::path clientProgramDirectory() {
    const std::filesystem::path exeDir = toPath(QCoreApplication::applicationDirPath());
    // The local (not roaming) data directory: ~/.local/share/chengfeng, on
    // Windows %LOCALAPPDATA%\chengfeng, where chengfeng-cli looks too.
    const QString userData = QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation);
    const std::filesystem::path dir = chooseProgramDirectory(
        programDirectoryFacts(exeDir, userData.isEmpty() ? std::filesystem::path() : toPath(userData)));
    if (dir != exeDir) makeOwnerOnlyDirectory(dir);
    return dir;
}

}  // namespace cf
