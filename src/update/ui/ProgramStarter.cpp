#include "update/ui/ProgramStarter.h"

#ifdef Q_OS_WIN
#include <QDir>

#include <windows.h>
#include <shellapi.h>
#else
#include <QProcess>
#endif

namespace cf {

bool TDetachedProgramStarter::start(const QString& program, const QString& workingDir) {
#ifdef Q_OS_WIN
    // The shell's "open", minimised: the updater is a program of its own.
    const std::wstring file = QDir::toNativeSeparators(program).toStdWString();
    const std::wstring dir = QDir::toNativeSeparators(workingDir).toStdWString();
    const auto result = reinterpret_cast<INT_PTR>(
        ::ShellExecuteW(nullptr, L"open", file.c_str(), nullptr, dir.empty() ? nullptr : dir.c_str(), SW_SHOWMINIMIZED));
    // Above 32 is success.
    return result > 32;
#else
    QProcess p;
    p.setProgram(program);
    p.setWorkingDirectory(workingDir);
    return p.startDetached();
#endif
}

}  // namespace cf
