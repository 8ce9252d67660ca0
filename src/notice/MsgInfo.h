#pragma once
// "MsgInfo.dll" beside the program: the notices the user asked not to see
// again ("不再提示此条信息"). An INI file, section "config", one line per
// message id: 1 never show it again, 0 show it.

#include "shell/settings/IniFile.h"

#include <filesystem>
#include <string_view>

namespace cf {

class TMsgInfo {
public:
    static constexpr const char* FileName = "MsgInfo.dll";
    static constexpr const char* Section = "config";

    explicit TMsgInfo(const std::filesystem::path& programDir);

    // The id was marked 1. An unreadable file hides nothing.
    bool Suppressed(std::string_view id) const;
    // Writes 1 or 0 for the id. An id that cannot be a key of the file (empty,
    // or holding "=", a line break, or starting a section or a comment) is
    // not written; throws StreamError when the file cannot be written.
    void SetSuppressed(std::string_view id, bool suppressed);

    // Whether the id can be kept in the file.
    static bool StorableId(std::string_view id);

private:
    IniFile m_ini;
};

}  // namespace cf
