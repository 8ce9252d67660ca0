#include "platform/ui/MciDevice.h"

#include <QLoggingCategory>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <vector>

#include <windows.h>
#include <mmsystem.h>

Q_LOGGING_CATEGORY(lcMci, "cf.media", QtWarningMsg)

namespace cf {
namespace {

namespace fs = std::filesystem;

std::string lower(std::string s) {
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return s;
}

std::wstring wide(std::string_view utf8) {
    if (utf8.empty()) return {};
    const int n = ::MultiByteToWideChar(CP_UTF8, 0, utf8.data(), int(utf8.size()), nullptr, 0);
    std::wstring out(std::size_t(std::max(n, 0)), L'\0');
    if (n > 0) ::MultiByteToWideChar(CP_UTF8, 0, utf8.data(), int(utf8.size()), out.data(), n);
    return out;
}

std::string narrow(const wchar_t* text) {
    const int n = ::WideCharToMultiByte(CP_UTF8, 0, text, -1, nullptr, 0, nullptr, nullptr);
    if (n <= 1) return {};
    std::string out(std::size_t(n), '\0');
    ::WideCharToMultiByte(CP_UTF8, 0, text, -1, out.data(), n, nullptr, nullptr);
    out.pop_back();  // the terminating NUL
    return out;
}

// A regular file this process may read.
bool readableFile(const fs::path& file) {
    std::error_code ec;
    if (!fs::is_regular_file(file, ec)) return false;
    HANDLE h = ::CreateFileW(file.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                             nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE) return false;
    ::CloseHandle(h);
    return true;
}

int send(const std::wstring& command, std::string& reply) {
    wchar_t answer[256] = {};
    const MCIERROR err = ::mciSendStringW(command.c_str(), answer, DWORD(std::size(answer)), nullptr);
    reply = narrow(answer);
    // The low word is the error number; the high word names a custom driver.
    return int(LOWORD(err));
}

}  // namespace

TMciMediaDevice::~TMciMediaDevice() {
    std::string ignored;
    for (const std::string& alias : m_open) send(L"close " + wide(alias), ignored);
}

int TMciMediaDevice::sendCommand(std::string_view command, std::string& reply) {
    using Verb = TMediaCommand::Verb;
    reply.clear();
    const std::optional<TMediaCommand> c = parseMediaCommand(command);
    if (!c) return mci::ErrUnrecognisedCommand;
    const std::string key = lower(c->alias);

    if (c->verb == Verb::Open) {
        if (m_open.count(key)) return mci::ErrAliasInUse;
        // The command's text is UTF-8; the file is named to the system by
        // its full wide path, whatever the code page.
        fs::path file = fs::u8path(c->file);
        std::error_code ec;
        const fs::path full = fs::absolute(file, ec);
        if (!ec) file = full;
        file.make_preferred();
        if (!readableFile(file)) return mci::ErrFileNotFound;
        std::wstring open = L"open \"" + file.wstring() + L"\"";
        // An mp3 needs the MPEG device; the system picks it by the file's
        // extension when no type is named.
        if (!c->type.empty()) open += L" type " + wide(c->type);
        open += L" alias " + wide(c->alias);
        const int err = send(open, reply);
        reply.clear();
        if (err != mci::Ok) {
            qCInfo(lcMci) << "sound not opened, media control error" << err;
            return err;
        }
        m_open.insert(key);
        return mci::Ok;
    }

    if (!m_open.count(key)) return mci::ErrUnknownAlias;
    const int err = send(wide(command), reply);
    // A closed alias is gone whatever the system answered.
    if (c->verb == Verb::Close) m_open.erase(key);
    if (c->verb != Verb::Status) reply.clear();
    return err;
}

}  // namespace cf
