/*
 * Works out the web API's replies from decrypted, "|"-separated parameter strings. serverData
 * checks a login's password and stamps against the store and the per-name failure counts,
 * userLogin registers an account, update compares a client's version with the configured offers,
 * and getServer issues a fresh stamp. Everything shared between threads (store, failure counts,
 * clocks and nonce) is used under mutex_, while password hashing runs outside it.
 */
#include "service/WebApi.h"

#include "service/Credentials.h"
#include "service/Stamps.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cctype>
#include <charconv>
#include <chrono>
#include <vector>

namespace cf::service {
namespace {

constexpr int kProduct = 5;
constexpr int kUpdaterProduct = 4;

// Every bar starts a new field, so "a||b" gives three fields with an empty middle one, and an
// empty text gives one empty field.
std::vector<std::string_view> splitBar(std::string_view s) {
    std::vector<std::string_view> out;
    std::size_t start = 0;
    while (true) {
        const std::size_t bar = s.find('|', start);
        if (bar == std::string_view::npos) {
            out.push_back(s.substr(start));
            return out;
        }
        out.push_back(s.substr(start, bar - start));
        start = bar + 1;
    }
}

std::optional<std::int64_t> toInt(std::string_view s) {
    // Surrounding blanks are dropped first, and from_chars must then consume every remaining
    // character. So "12x" and "" fail, and a leading "+" is refused, while "-3" parses.
    s = trimmed(s);
    std::int64_t v = 0;
    const auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    if (s.empty() || ec != std::errc() || p != s.data() + s.size()) return std::nullopt;
    return v;
}

// A status word always travels with code 0.
WebReply status(std::string_view word) {
    return {0, std::string(word), std::nullopt};
}

bool hasControlOrBar(std::string_view s) {
    // Bytes below 0x20, DEL and the field separator "|" all count.
    for (unsigned char c : s)
        if (c < 0x20 || c == 0x7F || c == '|') return true;
    // C1 controls U+0080..U+009F arrive as C2 80..C2 9F
    for (std::size_t i = 0; i + 1 < s.size(); ++i)
        if (static_cast<unsigned char>(s[i]) == 0xC2 && static_cast<unsigned char>(s[i + 1]) >= 0x80 &&
            static_cast<unsigned char>(s[i + 1]) <= 0x9F)
            return true;
    return false;
}

}  // namespace

std::string WebReply::json() const {
    // ordered_json keeps the keys in insertion order: code, data, then crc when there is one.
    nlohmann::ordered_json j;
    j["code"] = code;
    j["data"] = data;
    if (crc) j["crc"] = *crc;
    // ensure_ascii escapes every non-ASCII character, and invalid UTF-8 is replaced instead of
    // making dump throw.
    return j.dump(-1, ' ', true, nlohmann::json::error_handler_t::replace);
}

std::size_t utf8Length(std::string_view s) {
    std::size_t n = 0;
    // Counts each byte that is not a continuation byte (10xxxxxx), so "é" (C3 A9) counts once.
    for (unsigned char c : s)
        if ((c & 0xC0) != 0x80) ++n;
    return n;
}

std::string_view trimmed(std::string_view s) {
    auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\0'; };
    while (!s.empty() && blank(s.front())) s.remove_prefix(1);
    while (!s.empty() && blank(s.back())) s.remove_suffix(1);
    return s;
}

std::optional<int> compareVersions(std::string_view a, std::string_view b) {
    auto parts = [](std::string_view v) -> std::optional<std::vector<std::int64_t>> {
        v = trimmed(v);
        std::vector<std::int64_t> out;
        if (v.empty()) return std::nullopt;
        std::size_t start = 0;
        while (true) {
            const std::size_t dot = v.find('.', start);
            const std::string_view piece = v.substr(start, dot == std::string_view::npos ? v.npos : dot - start);
            // A piece of at most 9 digits always fits, so toInt cannot fail below and is
            // dereferenced unchecked. "1..2" and "1." fail on their empty piece.
            if (piece.empty() || piece.size() > 9) return std::nullopt;
            for (char c : piece)
                if (c < '0' || c > '9') return std::nullopt;
            out.push_back(*toInt(piece));
            if (dot == std::string_view::npos) return out;
            start = dot + 1;
        }
    };
    auto pa = parts(a), pb = parts(b);
    if (!pa || !pb) return std::nullopt;
    const std::size_t n = std::max(pa->size(), pb->size());
    // The shorter list is padded with zeros, so "1" equals "1.0". "1.10" beats "1.9" because 10 >
    // 9.
    pa->resize(n, 0);
    pb->resize(n, 0);
    for (std::size_t i = 0; i < n; ++i)
        if ((*pa)[i] != (*pb)[i]) return (*pa)[i] < (*pb)[i] ? -1 : 1;
    return 0;
}

bool registrationFieldsValid(std::string_view name, std::string_view password, std::string_view im,
                             std::string_view mobile, std::string_view email) {
    // Only the name is trimmed before the checks; the password is measured as given.
    name = trimmed(name);
    for (std::string_view f : {name, password, im, mobile, email})
        if (hasControlOrBar(f)) return false;
    const std::size_t nameLen = utf8Length(name), pwLen = utf8Length(password);
    // Lengths are in code points: a name needs 4 to 64, a password 4 to 128.
    if (nameLen <= 3 || nameLen > 64) return false;
    if (pwLen <= 3 || pwLen > 128) return false;
    // The e-mail needs an "@" and 6 to 128 characters. The mobile needs 9 to 32 and the IM number
    // 6 to 32.
    if (trimmed(email).empty() || email.find('@') == std::string_view::npos || utf8Length(email) <= 5 ||
        utf8Length(email) > 128)
        return false;
    if (utf8Length(mobile) <= 8 || utf8Length(mobile) > 32) return false;
    if (utf8Length(im) <= 5 || utf8Length(im) > 32) return false;
    return true;
}

WebApi::WebApi(Store& store, WebApiConfig config, Clock clock, Nonce nonce, SteadyClock steady)
    : store_(store),
      config_(std::move(config)),
      clock_(std::move(clock)),
      nonce_(std::move(nonce)),
      steady_(std::move(steady)),
      failures_(config_.freeLoginFailures, 1000, config_.loginBackoffMaxMs, 15 * 60 * 1000),
      decoyHash_(hashPassword("")) {}

std::int64_t WebApi::steadyMs() {
    using namespace std::chrono;
    // steady_clock does not jump when the wall clock is set.
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

WebReply WebApi::getServer() {
    // The lock keeps the clock and nonce calls in turn with the other endpoints.
    const std::lock_guard lock(mutex_);
    return {1, makeStamp(clock_(), nonce_()), std::nullopt};
}

WebReply WebApi::serverDataMalformed() {
    return status("error");
}
WebReply WebApi::userLoginMalformed() {
    return {-1, {}, std::nullopt};
}
WebReply WebApi::updateMalformed() {
    return {-1, "error", std::nullopt};
}

// A client shows the message of a status word, and "timeout" tells the user
// to log in again, which is what helps once the wait is over; "loginerr"
// would blame a password that was never looked at.
WebReply WebApi::serverDataThrottled(std::int64_t waitMs) {
    WebReply r = status("timeout");
    // Rounds up to whole seconds and never goes below 1: 1500 ms gives 2, and 0 ms gives 1.
    r.retryAfter = std::max<std::int64_t>(1, (waitMs + 999) / 1000);
    return r;
}

WebReply WebApi::userLoginThrottled(std::int64_t waitMs) {
    WebReply r{-3, {}, std::nullopt};
    r.retryAfter = std::max<std::int64_t>(1, (waitMs + 999) / 1000);
    return r;
}

WebReply WebApi::serverData(std::string_view params) {
    const auto f = splitBar(params);
    // The fields are name, password, product, first stamp, latest stamp and status.
    if (f.size() != 6) return status("error");
    const auto product = toInt(f[2]);
    const auto loginStatus = toInt(f[5]);
    const auto firstTime = stampTime(f[3]);
    const auto latestTime = stampTime(f[4]);
    // Malformed fields are refused before the product is checked, so a bad stamp still gets
    // "error" even with a wrong product.
    if (!product || !loginStatus || (*loginStatus != 1 && *loginStatus != 2) || !firstTime || !latestTime)
        return status("error");
    if (*product != kProduct) return status("versionerr");

    // Names are one account without regard to ASCII case, and so are their
    // failures. Unknown names are counted too, so the wait tells nothing.
    std::string nameKey(f[0]);
    // std::tolower in the default C locale folds only ASCII letters, matching the store's NOCASE
    // names.
    for (char& c : nameKey) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    std::optional<Account> account;
    {
        const std::lock_guard lock(mutex_);
        // A waiting name returns here, before either the store or the password is looked at.
        if (const std::int64_t wait = failures_.waitMs(nameKey, steady_())) return serverDataThrottled(wait);
        account = store_.findAccount(f[0]);
    }
    // The hash, which is most of a login's cost, is worked out unlocked, so
    // that logins on several threads use as many cores.
    const bool passwordOk = verifyPassword(f[1], account ? account->pwhash : decoyHash_);
    const std::lock_guard lock(mutex_);
    if (!account || !passwordOk) {
        failures_.failed(nameKey, steady_());
        return status("loginerr");
    }
    // A correct password clears the name's failures even when the login is then refused with
    // "loginagain" or "timeout".
    failures_.succeeded(nameKey);

    const std::int64_t now = clock_();
    // Status 2 continues a login, so its first stamp must still be the stored session; otherwise
    // another client has logged in since.
    if (*loginStatus == 2 && account->session != f[3]) return status("loginagain");
    if (!stampCurrent(*latestTime, now, config_.stampTtl)) return status("timeout");

    // The first stamp becomes the session and now becomes the last login. The reply below uses the
    // stored spelling of the name, not the one typed.
    store_.setSession(account->id, f[3], now);
    const std::string stamp = makeStamp(now, nonce_());
    return {1,
            account->name + "|" + std::string(f[3]) + "|" + stamp + "|" + std::to_string(config_.stampTtl) + "|" +
                std::to_string(account->id),
            std::nullopt};
}

WebReply WebApi::userLogin(std::string_view params) {
    const auto f = splitBar(params);
    if (f.size() != 6) return {-1, {}, std::nullopt};
    const std::string_view name = trimmed(f[0]);
    const auto product = toInt(f[5]);
    // Here the product is the sixth field, and the first five must pass the form's rules.
    if (!product || *product != kProduct || !registrationFieldsValid(name, f[1], f[2], f[3], f[4]))
        return {-1, {}, std::nullopt};
    // Hashed before locking, so a slow hash does not hold up the other endpoints.
    const std::string hash = hashPassword(f[1]);
    try {
        const std::lock_guard lock(mutex_);
        // The name, IM, mobile and e-mail are stored trimmed; the password is stored only as its
        // hash.
        const auto r = store_.addAccount(name, hash, trimmed(f[2]), trimmed(f[3]), trimmed(f[4]));
        if (r == AddAccount::Exists) return {-2, {}, std::nullopt};
        return {0, {}, std::nullopt};
    } catch (const StoreError&) {
        // A store failure answers -3 instead of propagating.
        return {-3, {}, std::nullopt};
    }
}

WebReply WebApi::update(std::string_view params, std::string_view baseUrl) {
    const auto f = splitBar(params);
    if (f.size() != 2) return updateMalformed();
    const auto product = toInt(f[0]);
    if (!product) return updateMalformed();
    const UpdateOffer* offer = nullptr;
    const std::optional<std::string>* crcText = nullptr;
    // Any other product leaves offer null and gets "no update".
    if (*product == kProduct) {
        offer = &config_.program;
        crcText = &config_.programCrcText;
    } else if (*product == kUpdaterProduct) {
        offer = &config_.updater;
        crcText = &config_.updaterCrcText;
    }
    if (offer && !offer->version.empty()) {
        // An unparsable version on either side answers updateMalformed. An offer of "1.2" against
        // a client's "1.1.9" gives 1, so the address is sent.
        const auto cmp = compareVersions(offer->version, f[1]);
        if (!cmp) return updateMalformed();
        if (*cmp > 0) {
            // The configured text replaces the decimal CRC-32 when set, and an empty text drops
            // crc from the reply.
            std::optional<std::string> crc = crcText->value_or(std::to_string(offer->crc));
            if (crc->empty()) crc.reset();
            return {1, std::string(baseUrl) + offer->urlPath, crc};
        }
    }
    // Also the answer when the client's version is equal or newer, or no version is offered.
    return {0, "no update", std::nullopt};
}

}  // namespace cf::service
