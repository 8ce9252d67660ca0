/*
 * Keeps the settings as "key=value" lines in memory, backed by an AES-encrypted file and a plain
 * INI file beside it. The constructor decrypts the encrypted file into the plain one (or parses it
 * in memory when read-only) and loads one section. The getters and setters touch only the lines in
 * memory. Save writes them into the plain file and then encrypts that whole file over the
 * encrypted one, and the destructor removes the plain file once the encrypted copy is known to
 * match.
 */
#include "shell/settings/MyPara.h"

#include "platform/FileIo.h"
#include "shell/settings/AsciiCase.h"

#include <nettle/aes.h>

#include <algorithm>
#include <array>
#include <charconv>
#include <cstring>
#include <stdexcept>
#include <system_error>

namespace cf {

namespace {

// The value of a "name=value" line (empty when there is no "=").
std::string_view valueOf(std::string_view line) {
    std::size_t eq = line.find('=');
    return eq == std::string_view::npos ? std::string_view() : line.substr(eq + 1);
}

// The AES key: 16 zero bytes into which the first n bytes of the key text's
// UTF-16LE form are copied, n being the number of characters (at most 16).
std::array<std::uint8_t, 16> makeKey(std::string_view keyText) {
    std::vector<std::uint16_t> units;
    for (std::size_t i = 0; i < keyText.size();) {
        unsigned char c = static_cast<unsigned char>(keyText[i]);
        char32_t cp;
        int len;
        // The lead byte gives the sequence length and its payload bits, and each continuation byte
        // adds 6 bits; a sequence cut short by the end of the text keeps only the bits present.
        if (c < 0x80) {
            cp = c;
            len = 1;
        } else if ((c >> 5) == 0x6) {
            cp = c & 0x1f;
            len = 2;
        } else if ((c >> 4) == 0xe) {
            cp = c & 0x0f;
            len = 3;
        } else {
            cp = c & 0x07;
            len = 4;
        }
        for (int k = 1; k < len && i + k < keyText.size(); ++k)
            cp = (cp << 6) | (static_cast<unsigned char>(keyText[i + k]) & 0x3f);
        i += len;
        // Code points above the basic plane become a surrogate pair.
        if (cp >= 0x10000) {
            cp -= 0x10000;
            units.push_back(static_cast<std::uint16_t>(0xD800 + (cp >> 10)));
            units.push_back(static_cast<std::uint16_t>(0xDC00 + (cp & 0x3ff)));
        } else {
            units.push_back(static_cast<std::uint16_t>(cp));
        }
    }
    std::vector<std::uint8_t> utf16le;
    for (std::uint16_t u : units) {
        utf16le.push_back(static_cast<std::uint8_t>(u & 0xff));
        utf16le.push_back(static_cast<std::uint8_t>(u >> 8));
    }
    std::array<std::uint8_t, 16> key{};
    // n counts characters, not bytes: for the key text "abc" the UTF-16LE form has 6 bytes but
    // only 3 are copied, and the rest of the 16 key bytes stay zero.
    const std::size_t n = std::min<std::size_t>({units.size(), 16, utf16le.size()});
    std::memcpy(key.data(), utf16le.data(), n);
    return key;
}

}  // namespace

std::vector<std::uint8_t> TMyPara::Encrypt(const std::vector<std::uint8_t>& plain, std::string_view keyText) {
    const auto key = makeKey(keyText);
    aes128_ctx ctx;
    aes128_set_encrypt_key(&ctx, key.data());
    // The layout is an 8-byte little-endian length, then the text zero-padded to whole 16-byte
    // blocks, each encrypted on its own with the same key; 20 bytes of text give 32 bytes of
    // blocks and a 40-byte file.
    const std::size_t body = (plain.size() + 15) / 16 * 16;
    std::vector<std::uint8_t> out(8 + body, 0);
    const std::uint64_t len = plain.size();
    for (int i = 0; i < 8; ++i) out[i] = static_cast<std::uint8_t>(len >> (8 * i));
    std::vector<std::uint8_t> padded(body, 0);
    if (!plain.empty()) std::memcpy(padded.data(), plain.data(), plain.size());
    if (body) aes128_encrypt(&ctx, body, out.data() + 8, padded.data());
    return out;
}

std::vector<std::uint8_t> TMyPara::Decrypt(const std::vector<std::uint8_t>& file, std::string_view keyText) {
    // The size must be the 8-byte header plus whole blocks, and the stored length then trims the
    // padding: a 40-byte file whose header says 20 yields 20 bytes.
    if (file.size() < 8 || (file.size() - 8) % 16 != 0) throw std::runtime_error(DamagedText);
    std::uint64_t len = 0;
    for (int i = 0; i < 8; ++i) len |= static_cast<std::uint64_t>(file[i]) << (8 * i);
    const std::size_t body = file.size() - 8;
    // A length beyond the blocks present cannot be honoured: the file is damaged.
    if (len > body) throw std::runtime_error(DamagedText);
    const auto key = makeKey(keyText);
    aes128_ctx ctx;
    aes128_set_decrypt_key(&ctx, key.data());
    std::vector<std::uint8_t> out(body);
    if (body) aes128_decrypt(&ctx, body, out.data(), file.data() + 8);
    out.resize(static_cast<std::size_t>(len));
    return out;
}

TMyPara::TMyPara(std::filesystem::path programDir, std::string keyText)
    : TMyPara(std::move(programDir), Access::ReadWrite, std::move(keyText)) {}

TMyPara::TMyPara(std::filesystem::path programDir, Access access, std::string keyText)
    : strRootPath(programDir / EncryptedName),
      strTmpPath(programDir / PlainName),
      m_keyText(std::move(keyText)),
      ObjIni(strTmpPath),
      m_readOnly(access == Access::ReadOnly) {
    if (!m_readOnly) {
        removeInterruptedSaves(strRootPath);
        removeInterruptedSaves(strTmpPath);
    }
    try {
        std::error_code ec;
        std::vector<std::uint8_t> encrypted;
        if (std::filesystem::exists(strRootPath, ec)) encrypted = readDataFile(strRootPath, IniFile::MaxFileSize);
        if (encrypted.empty()) {
            // No encrypted copy: whatever "Run.db" holds is used.
            Load();
        } else {
            std::vector<std::uint8_t> plain;
            try {
                plain = Decrypt(encrypted, m_keyText);
            } catch (const std::runtime_error& e) {
                // The file name is prefixed to the message, and the general handler below records
                // it.
                throw std::runtime_error(std::string(EncryptedName) + ": " + e.what());
            }
            if (m_readOnly) {
                SLPara = IniFile::SectionValuesOf(
                    std::string_view(reinterpret_cast<const char*>(plain.data()), plain.size()), Section);
            } else {
                // The decrypted text replaces the plain file, so Load and every later INI write
                // start from the encrypted copy's content.
                writeFileAtomically(strTmpPath, std::span<const std::uint8_t>(plain));
                Load();
            }
            // This marks the plain file as reproducible from the encrypted copy, which lets the
            // destructor delete it.
            m_encryptedSafe = true;
        }
    } catch (const StreamError& e) {
        SLPara.clear();
        m_loadError = e.describe();
        // A file that could not be read blocks Save, so defaults never overwrite the stored
        // settings.
        m_unreadFile = true;
        m_encryptedSafe = false;
    } catch (const std::exception& e) {
        // A damaged encrypted copy leaves empty settings and its message, but Save stays allowed.
        SLPara.clear();
        m_loadError = e.what();
        m_encryptedSafe = false;
    }
}

TMyPara::~TMyPara() {
    // The plain file is kept unless an encrypted copy was read or written during this run.
    if (m_readOnly || !m_encryptedSafe) return;
    std::error_code ec;
    std::filesystem::remove(strTmpPath, ec);
}

void TMyPara::Load() {
    SLPara = ObjIni.ReadSectionValues(Section);
}

std::string TMyPara::GetPara(std::string_view key, std::string_view def) const {
    std::string result(def);
    const std::string prefix = std::string(key) + "=";
    for (const std::string& line : SLPara)
        if (ascii::startsWithNoCase(line, prefix)) result = line.substr(prefix.size());
    return result;
}

bool TMyPara::GetBool(std::string_view key, bool def) const {
    bool result = def;
    for (const std::string& line : SLPara)
        if (ascii::startsWithNoCase(line, key)) result = valueOf(line) != "0";
    return result;
}

int TMyPara::GetInt(std::string_view key, int def) const {
    const std::string text = GetPara(key, "");
    std::string_view t = text;
    while (!t.empty() && t.front() == ' ') t.remove_prefix(1);
    while (!t.empty() && t.back() == ' ') t.remove_suffix(1);
    if (!t.empty() && t.front() == '+') t.remove_prefix(1);
    int value = 0;
    // Spaces and one leading plus are allowed, so " +12 " gives 12, while "12a", an empty value or
    // an out-of-range number give def.
    auto [end, ec] = std::from_chars(t.data(), t.data() + t.size(), value);
    if (t.empty() || ec != std::errc() || end != t.data() + t.size()) return def;
    return value;
}

void TMyPara::SetPara(std::string_view key, std::string_view value) {
    auto it = std::find_if(SLPara.begin(), SLPara.end(),
                           [&](const std::string& line) { return ascii::startsWithNoCase(line, key); });
    // Only the first matching line is removed and the new one is appended, which moves the key to
    // the end of the saved order.
    if (it != SLPara.end()) SLPara.erase(it);
    SLPara.push_back(std::string(key) + "=" + std::string(value));
}

void TMyPara::Setbool(std::string_view key, bool b) {
    SetPara(key, b ? "1" : "0");
}

void TMyPara::Save() {
    if (m_readOnly) throw std::logic_error("the settings were opened for reading only");
    // Settings that could not be read are not replaced by the defaults.
    if (m_unreadFile)
        throw StreamError(kStreamWriteError, strRootPath,
                          "the settings could not be read, so they are not written over");
    std::vector<std::pair<std::string, std::string>> entries;
    entries.reserve(SLPara.size());
    for (const std::string& line : SLPara) {
        std::size_t eq = line.find('=');
        std::string name = line.substr(0, eq);
        // Lines without a name are skipped, and a line without = is written with an empty value.
        if (name.empty()) continue;
        entries.emplace_back(std::move(name), eq == std::string::npos ? std::string() : line.substr(eq + 1));
    }
    if (!entries.empty()) ObjIni.WriteStrings(Section, entries);
    std::error_code ec;
    // The whole plain file is encrypted, not only Section, so any other sections in it reach the
    // encrypted copy too.
    if (std::filesystem::exists(strTmpPath, ec)) {
        const std::vector<std::uint8_t> plain = readDataFile(strTmpPath, IniFile::MaxFileSize);
        const std::vector<std::uint8_t> enc = Encrypt(plain, m_keyText);
        writeFileAtomically(strRootPath, std::span<const std::uint8_t>(enc));
        m_encryptedSafe = true;
    }
}

}  // namespace cf
