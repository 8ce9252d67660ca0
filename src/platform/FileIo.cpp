#include "platform/FileIo.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <random>
#include <system_error>

#ifdef _WIN32
#include <io.h>
#else
#include <fcntl.h>
#include <unistd.h>
#endif

namespace cf {

StreamError::StreamError(const std::string& text, std::filesystem::path path, std::string detail)
    : std::runtime_error(text), m_path(std::move(path)), m_detail(std::move(detail)) {}

std::string StreamError::describe() const {
    std::string s = what();
    s += ": ";
    s += m_path.string();
    if (!m_detail.empty()) {
        s += " (";
        s += m_detail;
        s += ")";
    }
    return s;
}

namespace {

std::string lastErrorText() {
    return std::strerror(errno);
}

struct FileCloser {
    void operator()(std::FILE* f) const {
        if (f) std::fclose(f);
    }
};
using FilePtr = std::unique_ptr<std::FILE, FileCloser>;

FilePtr openFile(const std::filesystem::path& file, const char* mode) {
#ifdef _WIN32
    std::wstring wmode(mode, mode + std::strlen(mode));
    return FilePtr(_wfopen(file.c_str(), wmode.c_str()));
#else
    return FilePtr(std::fopen(file.c_str(), mode));
#endif
}

bool flushToDisk(std::FILE* f) {
    if (std::fflush(f) != 0) return false;
#ifdef _WIN32
    return _commit(_fileno(f)) == 0;
#else
    return ::fsync(fileno(f)) == 0;
#endif
}

}  // namespace

std::vector<std::uint8_t> readWholeFile(const std::filesystem::path& file) {
    std::error_code ec;
    if (std::filesystem::is_directory(file, ec)) throw StreamError(kStreamReadError, file, "is a directory");
    FilePtr f = openFile(file, "rb");
    if (!f) throw StreamError(kStreamReadError, file, lastErrorText());
    // Read straight into the buffer, sized from the file and grown if the
    // file turns out longer than it said.
    const auto size = std::filesystem::file_size(file, ec);
    std::size_t capacity = (!ec && size < (std::uintmax_t{1} << 40)) ? static_cast<std::size_t>(size) : 0;
    std::vector<std::uint8_t> out(capacity + 1);
    std::size_t used = 0;
    for (;;) {
        used += std::fread(out.data() + used, 1, out.size() - used, f.get());
        if (used < out.size()) break;
        out.resize(out.size() * 2 + 4096);
    }
    out.resize(used);
    if (std::ferror(f.get())) throw StreamError(kStreamReadError, file, lastErrorText());
    return out;
}

void writeFileAtomically(const std::filesystem::path& file, std::span<const std::uint8_t> bytes) {
    std::random_device rd;
    std::filesystem::path tmp = file;
    tmp += ".tmp" + std::to_string(rd() % 1000000);
    {
        FilePtr f = openFile(tmp, "wb");
        if (!f) throw StreamError(kStreamWriteError, file, lastErrorText());
        bool ok = bytes.empty() || std::fwrite(bytes.data(), 1, bytes.size(), f.get()) == bytes.size();
        ok = ok && flushToDisk(f.get());
        std::string why = ok ? std::string() : lastErrorText();
        if (std::fclose(f.release()) != 0 && ok) {
            ok = false;
            why = lastErrorText();
        }
        if (!ok) {
            std::error_code ec;
            std::filesystem::remove(tmp, ec);
            throw StreamError(kStreamWriteError, file, why);
        }
    }
    std::error_code ec;
    std::filesystem::rename(tmp, file, ec);
    if (ec) {
        std::error_code ignored;
        std::filesystem::remove(tmp, ignored);
        throw StreamError(kStreamWriteError, file, ec.message());
    }
}

void writeFileAtomically(const std::filesystem::path& file, const std::string& bytes) {
    writeFileAtomically(
        file, std::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()));
}

}  // namespace cf
