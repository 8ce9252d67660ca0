/*
 * Drives an update run that needs the built-in publisher key. It asks the web service for an offer
 * for the program, downloads the archive and its signature, and lets takeDownload check size, CRC
 * and signature before keeping it as update.zip. Only then does it do the same for the updater as
 * up.zip, extract that into the program directory with the program's data files reserved, and
 * delete it. Each step records in the report's end text where the run stopped, and program,
 * updater and extract are filled in only as far as the run got.
 */
#include "update/UpdateFlow.h"

#include "platform/FileIo.h"
#include "platform/ProgramDirectory.h"
#include "update/Crc32.h"
#include "update/UpdaterVersion.h"

#include <span>
#include <system_error>

namespace cf::update {

namespace fs = std::filesystem;

namespace {

bool startsWithNoCase(std::string_view text, std::string_view prefix) {
    if (text.size() < prefix.size()) return false;
    for (std::size_t i = 0; i < prefix.size(); ++i) {
        char c = text[i];
        if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
        if (c != prefix[i]) return false;
    }
    return true;
}

std::span<const std::uint8_t> asBytes(std::string_view s) {
    return {reinterpret_cast<const std::uint8_t*>(s.data()), s.size()};
}

// Removes whatever stands under the name (a file, or a link itself).
void removeName(const fs::path& file) {
    std::error_code ec;
    fs::remove(file, ec);
}

// The offer of an UpDate request, or nothing when the request failed or the
// answer is no offer.
std::optional<Offer> askUpdate(IHttpGet& http, const UpdateConfig& c, int product, std::string_view version,
                               std::string& end) {
    std::string url;
    try {
        url = c.baseUrl + std::string(webapi::kEpUpdate) +
              webapi::encryptParam(webapi::updateParams(product, version), c.key);
    } catch (const webapi::CipherError& e) {
        end = e.what();
        return std::nullopt;
    }
    // The answer is bounded by kMaxAnswerBytes.
    const auto body = http.get(url, kMaxAnswerBytes);
    if (!body) {
        end = "the update request failed";
        return std::nullopt;
    }
    const auto offer = readOffer(webapi::decodeReply(*body, c.key));
    if (!offer) {
        end = "no offer";
        return std::nullopt;
    }
    if (!fetchableUrl(offer->url)) {
        end = "the offered address is not an http address";
        return std::nullopt;
    }
    return offer;
}

}  // namespace

std::optional<Offer> readOffer(const webapi::ApiReply& reply) {
    // Only an object reply with code 1 is an offer; its data is the download address and its crc
    // may be absent.
    if (!reply.isObject || reply.code != 1) return std::nullopt;
    return Offer{reply.data, reply.crc, reply.hasCrc};
}

bool fetchableUrl(std::string_view url) {
    return startsWithNoCase(url, "http://") || startsWithNoCase(url, "https://");
}

// Accepts a single name only, e.g. "up.exe" passes while "a/b", "C:x", "." and ".." give nothing.
std::optional<std::string> plainFileName(std::string_view name) {
    if (name.empty() || name == "." || name == "..") return std::nullopt;
    for (char c : name)
        if (c == '/' || c == '\\' || c == ':' || c == '\0') return std::nullopt;
    return std::string(name);
}

const char* takenText(Taken t) {
    switch (t) {
        case Taken::TooSmall:
            return "8192 bytes or fewer: no new version";
        case Taken::CrcNotInteger:
            return "the crc is not an integer";
        case Taken::CrcMismatch:
            return "the CRC-32 differs";
        case Taken::NoSignature:
            return "no signature came with it: not used";
        case Taken::BadSignature:
            return "the signature is not the publisher's: not used";
        case Taken::WriteFailed:
            return "the file could not be written";
        case Taken::Kept:
            return "kept";
    }
    // Reached only for a value outside the listed enumerators.
    return "";
}

Taken takeDownload(const fs::path& dir, std::string_view name, std::string_view bytes, const Offer& offer,
                   const std::optional<std::string>& signature, const PublicKey& key) {
    if (!downloadCounts(bytes.size())) return Taken::TooSmall;
    const fs::path file = dir / fs::path(std::string(name));
    // The old file goes before any check, so a refused download also leaves no file of that name
    // behind.
    removeName(file);
    // The CRC is checked only when the offer carries one; the signature below is required in every
    // case.
    if (offer.hasCrc) {
        const auto expected = parseCrcText(offer.crc);
        if (!expected) return Taken::CrcNotInteger;
        if (crc32Of(bytes) != *expected) return Taken::CrcMismatch;
    }
    if (!signature || signature->size() != kSignatureSize) return Taken::NoSignature;
    if (!verifySignature(key, bytes, *signature)) return Taken::BadSignature;
    try {
        writeFileAtomically(file, asBytes(bytes));
    } catch (const StreamError&) {
        return Taken::WriteFailed;
    }
    // What is on disk is what was checked.
    if (fileCrc32(file) != crc32Of(bytes)) {
        removeName(file);
        return Taken::WriteFailed;
    }
    return Taken::Kept;
}

UpdateReport runUpdate(const UpdateConfig& c, IHttpGet& http) {
    UpdateReport r;
    if (!c.publicKey) {
        r.end = "no publisher key is built in: updates are not downloaded";
        return r;
    }
    const auto updater = plainFileName(c.updaterName);
    // "0" stands for the updater version when its configured name is not a plain file name.
    r.updaterVersion = updater ? updaterVersion(c.programDir / *updater) : "0";
    // The archive and, when it counts, its signature.
    const auto download = [&](const Offer& offer, std::optional<std::string>& signature) {
        auto bytes = http.get(offer.url, kMaxDownloadBytes);
        // The signature is fetched only for a download that counts, since a smaller one is refused
        // without it.
        if (bytes && downloadCounts(bytes->size()))
            signature = http.get(offer.url + std::string(kSignatureSuffix), kMaxSignatureBytes);
        return bytes;
    };

    // The program.
    const auto offer = askUpdate(http, c, webapi::kProductCode, kProgramVersion, r.end);
    if (!offer) return r;
    std::optional<std::string> signature;
    const auto bytes = download(*offer, signature);
    if (!bytes) {
        r.end = "the download failed";
        return r;
    }
    r.program = takeDownload(c.programDir, kUpdateZip, *bytes, *offer, signature, *c.publicKey);
    // The updater is asked for only once the program archive is kept; bupdate records that the
    // program archive was kept.
    if (*r.program != Taken::Kept) {
        r.end = std::string("update.zip: ") + takenText(*r.program);
        return r;
    }
    r.bupdate = true;

    // The updater.
    const auto upOffer = askUpdate(http, c, webapi::kUpdaterProductCode, r.updaterVersion, r.end);
    if (!upOffer) return r;
    std::optional<std::string> upSignature;
    const auto upBytes = download(*upOffer, upSignature);
    if (!upBytes) {
        r.end = "the updater download failed";
        return r;
    }
    r.updater = takeDownload(c.programDir, kUpZip, *upBytes, *upOffer, upSignature, *c.publicKey);
    if (*r.updater != Taken::Kept) {
        r.end = std::string("up.zip: ") + takenText(*r.updater);
        return r;
    }
    const fs::path upZip = c.programDir / std::string(kUpZip);
    ExtractLimits limits;
    // The program's data files are reserved so the updater archive cannot write over them at the
    // top of the program directory.
    limits.reservedNames.assign(kProgramDataFiles.begin(), kProgramDataFiles.end());
    r.extract = extractArchive(upZip, c.programDir, limits);
    // up.zip is removed after the extraction whether it succeeded or not.
    removeName(upZip);
    r.end = r.extract->ok ? "done" : "up.zip: " + r.extract->error;
    return r;
}

bool writeUpInfo(const fs::path& dir, std::string_view programFileName) {
#ifdef _WIN32
    // The line ends with CR LF on Windows and LF elsewhere.
    const std::string text = std::string(programFileName) + "\r\n";
#else
    const std::string text = std::string(programFileName) + "\n";
#endif
    const fs::path file = dir / std::string(kUpInfo);
    removeName(file);
    try {
        writeFileAtomically(file, text);
        return true;
    } catch (const StreamError&) {
        return false;
    }
}

}  // namespace cf::update
