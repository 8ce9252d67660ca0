#pragma once
// The settings store. While the program runs the settings are a plain INI
// file, "Run.db" (section "config", one key=value line per setting); between
// runs only the AES-128 encrypted copy "soft.dll" remains. Every change is
// written to "Run.db" and re-encrypted at once (callers pair a group of
// changes with one Save).

#include "shell/settings/IniFile.h"
#include "shell/settings/SettingKeys.h"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace cf {

class TMyPara {
public:
    static constexpr const char* EncryptedName = "soft.dll";
    static constexpr const char* PlainName = "Run.db";
    static constexpr const char* Section = "config";
    static constexpr const char* DamagedText = "Invalid buffer size for decryption";

    // ReadWrite: the store of a program that changes the settings (the
    // client, a setting command). ReadOnly: the settings are only read; no
    // file is written or removed, so it works in a read-only directory.
    enum class Access { ReadWrite, ReadOnly };

    // Builds both paths in programDir; a non-empty "soft.dll" is decrypted
    // (ReadWrite: into "Run.db"; ReadOnly: in memory only); then Load.
    // keyText is the key text of the file encryption (the build setting
    // CF_SETTINGS_KEY by default).
    // A damaged or unreadable settings file does not throw: the store starts
    // empty (every setting takes its default), leaves the files as they are,
    // and loadError() says what happened, naming the file, so the caller can
    // report it.
    explicit TMyPara(std::filesystem::path programDir, std::string keyText = CF_SETTINGS_KEY);
    TMyPara(std::filesystem::path programDir, Access access, std::string keyText = CF_SETTINGS_KEY);
    // ReadWrite: deletes "Run.db", but only once "soft.dll" has been read or
    // written in this run, so the plain file is never the only copy lost.
    ~TMyPara();
    TMyPara(const TMyPara&) = delete;
    TMyPara& operator=(const TMyPara&) = delete;

    // Replaces SLPara by the lines of section "config" of "Run.db".
    void Load();

    std::string GetPara(std::string_view key, std::string_view def) const;
    bool GetBool(std::string_view key, bool def) const;
    // The value as an integer, or def when it is not one.
    int GetInt(std::string_view key, int def) const;
    void SetPara(std::string_view key, std::string_view value);
    void Setbool(std::string_view key, bool b);

    // Typed access through the key table: the key's own default.
    bool Get(const settings::BoolKey& key) const { return GetBool(key.name, key.def); }
    int Get(const settings::IntKey& key) const { return GetInt(key.name, key.def); }
    std::string Get(const settings::TextKey& key) const { return GetPara(key.name, key.def); }
    void Set(const settings::BoolKey& key, bool value) { Setbool(key.name, value); }
    void Set(const settings::IntKey& key, int value) { SetPara(key.name, std::to_string(value)); }
    void Set(const settings::TextKey& key, std::string_view value) { SetPara(key.name, value); }
    // Writes every line into "Run.db" and encrypts it into "soft.dll".
    // Throws StreamError when a file cannot be written, or when a settings
    // file could not be read at start (a damaged "soft.dll" is replaced);
    // std::logic_error for a ReadOnly store.
    void Save();

    const std::vector<std::string>& lines() const { return SLPara; }
    const std::optional<std::string>& loadError() const { return m_loadError; }
    const std::filesystem::path& encryptedPath() const { return strRootPath; }
    const std::filesystem::path& plainPath() const { return strTmpPath; }

    // The file format of "soft.dll": length (u64 LE), then AES-128-ECB blocks
    // of the zero-filled plain bytes. Decrypt throws std::runtime_error with
    // DamagedText when the sizes do not fit.
    static std::vector<std::uint8_t> Encrypt(const std::vector<std::uint8_t>& plain, std::string_view keyText);
    static std::vector<std::uint8_t> Decrypt(const std::vector<std::uint8_t>& file, std::string_view keyText);

private:
    std::filesystem::path strRootPath;  // soft.dll
    std::filesystem::path strTmpPath;   // Run.db
    std::string m_keyText;
    IniFile ObjIni;
    std::vector<std::string> SLPara;
    std::optional<std::string> m_loadError;
    bool m_readOnly = false;
    bool m_unreadFile = false;     // a settings file exists but could not be read
    bool m_encryptedSafe = false;  // "soft.dll" was read or written in this run
};

}  // namespace cf
