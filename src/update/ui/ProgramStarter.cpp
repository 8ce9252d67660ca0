#include "update/ui/ProgramStarter.h"

#include <QProcess>

#ifdef Q_OS_WIN
#include <windows.h>
#endif

namespace cf {

bool TDetachedProgramStarter::start(const QString& program, const QString& workingDir) {
    QProcess p;
    p.setProgram(program);
    p.setWorkingDirectory(workingDir);
#ifdef Q_OS_WIN
    p.setCreateProcessArgumentsModifier([](QProcess::CreateProcessArguments* args) {
        args->startupInfo->dwFlags |= STARTF_USESHOWWINDOW;
        args->startupInfo->wShowWindow = SW_SHOWMINNOACTIVE;
    });
#endif
    return p.startDetached();
}

}  // namespace cf
