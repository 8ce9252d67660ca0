#pragma once
// Zip archives for the update tests, written with libzip: files, folders,
// entries with any name (also "../x" and absolute ones) and symbolic-link
// entries, with Unix modes.

#include <zip.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace cf::test {

struct ZipEntry {
    ZipEntry(std::string n, std::string d = {}, std::optional<std::uint32_t> m = std::nullopt, bool f = false)
        : name(std::move(n)), data(std::move(d)), mode(m), folder(f) {}
    std::string name;
    std::string data;                   // file contents, or a link's target
    std::optional<std::uint32_t> mode;  // Unix mode with its type bits (0100755, 0120777, ...)
    bool folder = false;
};

inline void writeZip(const std::filesystem::path& file, const std::vector<ZipEntry>& entries) {
    int err = 0;
    zip_t* z = zip_open(file.string().c_str(), ZIP_CREATE | ZIP_TRUNCATE, &err);
    if (!z) throw std::runtime_error("zip_open failed");
    for (const ZipEntry& e : entries) {
        zip_int64_t index;
        if (e.folder) {
            index = zip_dir_add(z, e.name.c_str(), ZIP_FL_ENC_UTF_8);
        } else {
            zip_source_t* src = zip_source_buffer(z, e.data.data(), e.data.size(), 0);
            index = zip_file_add(z, e.name.c_str(), src, ZIP_FL_ENC_UTF_8);
        }
        if (index < 0) throw std::runtime_error("zip add failed: " + e.name);
        if (e.mode) zip_file_set_external_attributes(z, zip_uint64_t(index), 0, ZIP_OPSYS_UNIX, *e.mode << 16);
    }
    if (zip_close(z) != 0) throw std::runtime_error("zip_close failed");
}

inline std::string zipBytes(const std::filesystem::path& scratch, const std::vector<ZipEntry>& entries) {
    writeZip(scratch, entries);
    std::string bytes;
    {
        // Closed before the removal: Windows removes no open file.
        std::ifstream in(scratch, std::ios::binary);
        bytes.assign(std::istreambuf_iterator<char>(in), {});
    }
    std::filesystem::remove(scratch);
    return bytes;
}

// Every path under dir (relative, sorted), links not followed.
inline std::vector<std::string> listTree(const std::filesystem::path& dir) {
    std::vector<std::string> out;
    for (auto it = std::filesystem::recursive_directory_iterator(dir);
         it != std::filesystem::recursive_directory_iterator(); ++it)
        out.push_back(std::filesystem::relative(it->path(), dir).generic_string());
    std::sort(out.begin(), out.end());
    return out;
}

}  // namespace cf::test
