#pragma once
// A small INI file in the manner of the Windows profile functions: writing a
// key replaces its line in place or appends it to its section (the section is
// created at the end when missing); every other line, comment and section is
// kept as it was. Section and key names match without regard to case.

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace cf {

class IniFile {
public:
    // Larger files are refused: no settings file comes near it.
    static constexpr std::uintmax_t MaxFileSize = std::uintmax_t{64} << 20;

    explicit IniFile(std::filesystem::path file);

    const std::filesystem::path& path() const { return m_file; }

    // The entries of a section as "key=value" lines (names and values trimmed
    // of blanks), in file order; comment lines and lines without "=" are left
    // out. A missing file or section gives no lines.
    std::vector<std::string> ReadSectionValues(std::string_view section) const;
    std::string ReadString(std::string_view section, std::string_view key, std::string_view def) const;
    // Sets one entry and rewrites the file (crash-safe). Throws StreamError.
    void WriteString(std::string_view section, std::string_view key, std::string_view value);
    // Sets several entries of one section with a single rewrite of the file,
    // in time linear in the size of the file and of the entries.
    void WriteStrings(std::string_view section, const std::vector<std::pair<std::string, std::string>>& entries);

    // ReadSectionValues of a file's text held in memory.
    static std::vector<std::string> SectionValuesOf(std::string_view text, std::string_view section);

private:
    std::vector<std::string> readLines() const;
    void writeLines(const std::vector<std::string>& lines) const;

    std::filesystem::path m_file;
};

}  // namespace cf
