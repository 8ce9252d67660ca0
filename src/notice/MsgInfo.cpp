/*
 * Keeps per-id flags for notices not to be shown again in an INI file beside the program, refusing
 * ids that cannot be a key line.
 */
#include "notice/MsgInfo.h"

namespace cf {

TMsgInfo::TMsgInfo(const std::filesystem::path& programDir) : m_ini(programDir / FileName) {}

bool TMsgInfo::StorableId(std::string_view id) {
    // A key starting with '[' or ';' would read back as a section or a comment, and '=' or a line
    // break would split the line.
    if (id.empty() || id.front() == '[' || id.front() == ';') return false;
    return id.find_first_of("=\r\n") == std::string_view::npos;
}

bool TMsgInfo::Suppressed(std::string_view id) const {
    if (!StorableId(id)) return false;
    try {
        return m_ini.ReadString(Section, id, "0") == "1";
    } catch (const std::exception&) {
        return false;
    }
}

void TMsgInfo::SetSuppressed(std::string_view id, bool suppressed) {
    if (!StorableId(id)) return;
    m_ini.WriteString(Section, id, suppressed ? "1" : "0");
}

}  // namespace cf
