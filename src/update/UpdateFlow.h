#pragma once
// The update check, apart from HTTP: what the web API is asked, which answer
// counts as an offer, how a download is taken and checked, and the whole run
// over any GET.
//
// A run: ask "UpDate" with "5|1.9"; an answer object with code 1 is an offer
// of "data" (the address) and "crc". The download counts only above 8,192
// bytes; then any earlier "update.zip" is deleted, and the download is kept
// as "update.zip" only when
//   - the offer's "crc", when it has one, is an integer whose low 32 bits
//     are the download's CRC-32, and
//   - the archive carries a valid Ed25519 signature by the publisher's key
//     (Signature.h), fetched from the download's address + ".sig".
// A CRC sent by the same peer as the archive proves nothing about who made
// it; the signature does, so without a key built in no update is asked for
// at all. Once "update.zip" is kept, the run asks "4|<updater version>" and
// takes the updater's archive the same way as "up.zip", extracts it safely
// into the program directory (ArchiveExtract.h; an archive that would write
// one of the program's data files is refused whole) and deletes it. The run
// ends at the first failure; the new version counts as downloaded
// (`bupdate`) once "update.zip" is kept, whatever happens to the updater
// afterwards.
//
// Every transfer is bounded: an API answer by kMaxAnswerBytes, a signature
// by kMaxSignatureBytes, an archive by kMaxDownloadBytes.
//
// Only the fixed names "update.zip", "up.zip" and "upinfo.up" and the
// archive's entries are written, all in the program directory; a symbolic
// link found under one of those names is removed, never written through.

#include "update/ArchiveExtract.h"
#include "update/Signature.h"
#include "webapi/ParamCipher.h"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace cf::update {

inline constexpr std::string_view kProgramVersion = "1.9";
inline constexpr std::string_view kProgramBuild = "190101";
// A download must be larger than this to count as a new version.
inline constexpr std::size_t kMinDownloadBytes = 8192;
// A download larger than this is dropped while it arrives.
inline constexpr std::uint64_t kMaxDownloadBytes = 64ull * 1024 * 1024;
// The most an answer of the web API, and a signature file, may hold.
inline constexpr std::uint64_t kMaxAnswerBytes = 1024 * 1024;
inline constexpr std::uint64_t kMaxSignatureBytes = 1024;
inline constexpr std::string_view kUpdateZip = "update.zip";
inline constexpr std::string_view kUpZip = "up.zip";
inline constexpr std::string_view kUpInfo = "upinfo.up";

inline bool downloadCounts(std::size_t size) {
    return size > kMinDownloadBytes;
}

// An offer read from an UpDate answer: an object with code 1.
struct Offer {
    std::string url;
    std::string crc;
    bool hasCrc = false;
};
std::optional<Offer> readOffer(const webapi::ApiReply& reply);

// Only http and https addresses are fetched; a "file:" or other address from
// a server is no offer.
bool fetchableUrl(std::string_view url);

// The updater's file name from the setting, when it is a plain file name
// (no folder, not "." or ".."); nothing otherwise.
std::optional<std::string> plainFileName(std::string_view name);

enum class Taken {
    TooSmall,       // 8,192 bytes or fewer: no new version, nothing written
    CrcNotInteger,  // the "crc" is not an integer: not used
    CrcMismatch,    // the CRC-32 differs: not kept
    NoSignature,    // no signature file of 64 bytes came: not used
    BadSignature,   // the signature is not the publisher's over these bytes
    WriteFailed,    // the file could not be written
    Kept,           // written and checked
};
const char* takenText(Taken t);

// Takes a download as `name` in the program directory by the rules above;
// `signature` is what came from the signature's address (nothing when that
// request failed). Above 8,192 bytes an earlier file of that name is
// deleted first, so a refused download leaves none. The written file is
// read back and its CRC-32 checked again.
Taken takeDownload(const std::filesystem::path& dir, std::string_view name, std::string_view bytes, const Offer& offer,
                   const std::optional<std::string>& signature, const PublicKey& key);

// One GET of the update run. Nothing for a failed request (no connection, an
// HTTP error, a time-out, a stop, an answer of more than maxBytes).
class IHttpGet {
public:
    virtual ~IHttpGet() = default;
    virtual std::optional<std::string> get(const std::string& url, std::uint64_t maxBytes) = 0;
};

struct UpdateConfig {
    std::filesystem::path programDir;
    std::string baseUrl;      // the chosen web API base URL, ending with "/"
    std::string key;          // the parameter cipher's key
    std::string updaterName;  // the updater program's file name (setting)
    // The publisher's key (builtInPublicKey()); without one nothing is
    // asked or downloaded.
    std::optional<PublicKey> publicKey;
};

// What a run did, in order; the first failure ends it.
struct UpdateReport {
    bool bupdate = false;  // "update.zip" was kept
    std::string updaterVersion;
    std::optional<Taken> program;
    std::optional<Taken> updater;
    std::optional<ExtractResult> extract;
    std::string end;  // how the run ended, for the log
};

UpdateReport runUpdate(const UpdateConfig& config, IHttpGet& http);

// The file name of the running program followed by a line break ("\r\n" on
// Windows), for "upinfo.up". Written over any earlier file (a link found
// there is removed first). False when it cannot be written.
bool writeUpInfo(const std::filesystem::path& dir, std::string_view programFileName);

}  // namespace cf::update
