/*
 * Reads and rewrites a small INI file as a list of lines. readLines splits the file into lines
 * without their line ends, and the helpers find a section and its entries in that list. writeLines
 * joins the lines with CRLF and hands the text to writeFileAtomically. Nothing is cached, so every
 * read rereads the file and each WriteStrings is a full read, edit and rewrite.
 */
#include "shell/settings/IniFile.h"

#include "platform/FileIo.h"
#include "shell/settings/AsciiCase.h"

#include <algorithm>
#include <iterator>
#include <system_error>
#include <unordered_map>

namespace cf {

namespace {

// Only spaces and tabs are trimmed; any other whitespace stays part of the text.
std::string_view trim(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
    return s;
}

// The section named by a line "[name]", if the line is a section header.
bool sectionHeader(std::string_view line, std::string_view& name) {
    line = trim(line);
    if (line.size() < 2 || line.front() != '[') return false;
    // Text after the closing bracket is ignored, so "[Main] x" names the section Main, while
    // "[Main" with no bracket is not a header.
    std::size_t close = line.find(']');
    if (close == std::string_view::npos) return false;
    name = trim(line.substr(1, close - 1));
    return true;
}

bool isEntry(std::string_view line, std::string_view& key, std::string_view& value) {
    std::string_view t = trim(line);
    // After trimming, a line that starts with ; or # is a comment even if it contains =, and a
    // line "=v" has an empty key and is skipped.
    if (t.empty() || t.front() == ';' || t.front() == '#') return false;
    std::size_t eq = t.find('=');
    if (eq == std::string_view::npos) return false;
    key = trim(t.substr(0, eq));
    value = trim(t.substr(eq + 1));
    return !key.empty();
}

// Lines [begin, end) of the section body, or begin == npos when the section
// is missing.
std::pair<std::size_t, std::size_t> findSection(const std::vector<std::string>& lines, std::string_view section) {
    std::size_t begin = std::string::npos;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        std::string_view name;
        if (!sectionHeader(lines[i], name)) continue;
        // The body ends at the next header of any name; a later section with the same name is
        // never looked at, because the first match returns here.
        if (begin != std::string::npos) return {begin, i};
        if (ascii::equalsNoCase(name, section)) begin = i + 1;
    }
    return {begin, lines.size()};
}

std::vector<std::string> splitLines(std::string_view text) {
    std::vector<std::string> lines;
    // A leading UTF-8 byte order mark is dropped so it does not become part of the first line.
    if (text.size() >= 3 && text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);
    while (!text.empty()) {
        std::size_t nl = text.find('\n');
        std::string_view line = text.substr(0, nl);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        lines.emplace_back(line);
        // A final line end adds no empty line: "a\r\nb\r\n" gives "a" and "b".
        if (nl == std::string_view::npos) break;
        text.remove_prefix(nl + 1);
    }
    return lines;
}

std::vector<std::string> sectionValues(const std::vector<std::string>& lines, std::string_view section) {
    auto [begin, end] = findSection(lines, section);
    std::vector<std::string> out;
    if (begin == std::string::npos) return out;
    for (std::size_t i = begin; i < end; ++i) {
        std::string_view k, v;
        // Each entry is rebuilt from its trimmed parts, so " key = v " comes out as "key=v".
        if (isEntry(lines[i], k, v)) out.push_back(std::string(k) + "=" + std::string(v));
    }
    return out;
}

// Sets the entries in the section: an existing entry (the first of its key)
// is replaced in place, new ones follow the section's last non-blank line in
// the given order, a missing section is added at the end. One pass over the
// lines, one lookup per entry.
void setEntries(std::vector<std::string>& lines, std::string_view section,
                const std::vector<std::pair<std::string, std::string>>& entries) {
    if (entries.empty()) return;
    auto [begin, end] = findSection(lines, section);
    if (begin == std::string::npos) {
        // A blank line separates the new section from non-blank text before it.
        if (!lines.empty() && !trim(lines.back()).empty()) lines.emplace_back();
        lines.push_back("[" + std::string(section) + "]");
        begin = end = lines.size();
    }
    std::unordered_map<std::string, std::size_t> existing;
    std::size_t lastEntry = begin;  // new entries go after the section's last non-blank line
    for (std::size_t i = begin; i < end; ++i) {
        std::string_view k, v;
        // try_emplace keeps the first line of a repeated key, so only that line is replaced.
        if (isEntry(lines[i], k, v)) existing.try_emplace(ascii::lower(k), i);
        // Because lastEntry starts at begin, an empty section gets its new entries right after the
        // header, and trailing blank lines stay after them.
        if (!trim(lines[i]).empty()) lastEntry = i + 1;
    }
    std::vector<std::string> added;
    std::unordered_map<std::string, std::size_t> addedAt;
    for (const auto& [key, value] : entries) {
        std::string entry = key + "=" + value;
        std::string lk = ascii::lower(key);
        if (auto it = existing.find(lk); it != existing.end()) {
            lines[it->second] = std::move(entry);
        } else if (auto at = addedAt.find(lk); at != addedAt.end()) {
            added[at->second] = std::move(entry);
        } else {
            addedAt.emplace(std::move(lk), added.size());
            added.push_back(std::move(entry));
        }
    }
    // New lines are inserted in one block after the loop, so the indices held in existing stay
    // valid while lines are replaced.
    lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(lastEntry), std::make_move_iterator(added.begin()),
                 std::make_move_iterator(added.end()));
}

}  // namespace

IniFile::IniFile(std::filesystem::path file) : m_file(std::move(file)) {}

std::vector<std::string> IniFile::readLines() const {
    std::error_code ec;
    // A missing file, or one whose existence cannot be checked, reads as empty.
    if (!std::filesystem::exists(m_file, ec)) return {};
    const std::vector<std::uint8_t> raw = readDataFile(m_file, MaxFileSize);
    return splitLines(std::string_view(reinterpret_cast<const char*>(raw.data()), raw.size()));
}

void IniFile::writeLines(const std::vector<std::string>& lines) const {
    std::string text;
    // Every line, the last one included, ends with CRLF.
    for (const std::string& l : lines) text.append(l).append("\r\n");
    writeFileAtomically(m_file, text);
}

std::vector<std::string> IniFile::ReadSectionValues(std::string_view section) const {
    return sectionValues(readLines(), section);
}

std::vector<std::string> IniFile::SectionValuesOf(std::string_view text, std::string_view section) {
    return sectionValues(splitLines(text), section);
}

std::string IniFile::ReadString(std::string_view section, std::string_view key, std::string_view def) const {
    for (const std::string& line : ReadSectionValues(section)) {
        std::size_t eq = line.find('=');
        // Unlike TMyPara::GetPara, this takes the first matching entry.
        if (ascii::equalsNoCase(std::string_view(line).substr(0, eq), key)) return line.substr(eq + 1);
    }
    return std::string(def);
}

void IniFile::WriteString(std::string_view section, std::string_view key, std::string_view value) {
    WriteStrings(section, {{std::string(key), std::string(value)}});
}

void IniFile::WriteStrings(std::string_view section, const std::vector<std::pair<std::string, std::string>>& entries) {
    std::vector<std::string> lines = readLines();
    setEntries(lines, section, entries);
    writeLines(lines);
}

}  // namespace cf
