#pragma once
// The client's program directory for this run: the rule of
// platform/ProgramDirectory.h, with the executable's directory as Qt sees it
// and the user's data directory from QStandardPaths (AppLocalDataLocation,
// so the application name must be set first).

#include <filesystem>

namespace cf {

// The program directory; the user's data directory is created, owner-only,
// when it is chosen and missing. Throws StreamError naming it when it
// cannot be made.
std::filesystem::path clientProgramDirectory();

}  // namespace cf
