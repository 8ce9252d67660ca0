#pragma once
// The answers of the web API, apart from HTTP. Each endpoint takes the
// decrypted parameter string and gives a reply object; the HTTP front end
// only decrypts, calls and encrypts.
//
//   ServerData  "name|password|product|first stamp|latest stamp|status"
//     code 1, data "name|session|new stamp|stamp lifetime|user id", or
//     code 0 with a status word, checked in this order:
//       "error"       not 6 fields, product or status not a number, status
//                     not 1 or 2, a stamp that is not a stamp
//       "versionerr"  product code other than 5
//       "loginerr"    unknown name or wrong password
//       "loginagain"  status 2, but the account logged in since with another
//                     first stamp (another client took over)
//       "timeout"     the latest stamp is older than the stamp lifetime
//     A name that failed to log in several times in a row waits a while
//     before its next attempt; an attempt in that time is not checked and
//     gets "timeout" ("登陆超时，请重新登陆" on the client: try again) with
//     retryAfter set. So does a login beyond its address's rate
//     (serverDataThrottled).
//   UserLogin   "name|password|im|mobile|email|product"
//     code 0 registered, -1 a field fails the form's rules, -2 the name is
//     taken, -3 the store failed, or a registration beyond its address's
//     rate (userLoginThrottled; "请求出差，请稍后再试！" on the client)
//   UpDate      "product|version"
//     code 1, data the download address, crc the CRC-32 in decimal, when an
//     archive newer than the version was given for product 5 (the program)
//     or 4 (the updater); else code 0, data "no update"

#include "service/RateLimit.h"
#include "service/Store.h"

#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

namespace cf::service {

struct WebReply {
    std::int64_t code = 0;
    std::string data;
    std::optional<std::string> crc;
    // Above 0: the attempt was not made; ask again after so many seconds
    // (said in the log; the reply itself is an ordinary one).
    std::int64_t retryAfter = 0;
    std::string json() const;  // the reply object, ASCII only
};

struct UpdateOffer {
    std::string version;  // empty: nothing offered
    std::string urlPath;  // below the base address, e.g. "download/update.zip"
    std::uint32_t crc = 0;
};

struct WebApiConfig {
    std::int64_t stampTtl = 600;  // seconds a stamp stays current
    UpdateOffer program;          // product 5
    UpdateOffer updater;          // product 4
    // Sent as "crc" in place of the archive's CRC-32 (to try clients with a
    // wrong one); an empty text sends no "crc" at all.
    std::optional<std::string> programCrcText;
    std::optional<std::string> updaterCrcText;
    // Failed logins of one name: after this many in a row the name waits
    // 1 s before its next attempt, after each further failure twice as long,
    // at most loginBackoffMaxMs. Failures 15 minutes apart start the count
    // again.
    int freeLoginFailures = 3;
    std::int64_t loginBackoffMaxMs = 60 * 1000;
};

// Dotted version numbers compared part by part ("1.10" > "1.9", "1" == "1.0").
// Nothing for a text that is not such a version.
std::optional<int> compareVersions(std::string_view a, std::string_view b);

// The endpoints may be called from several threads at once: what they share
// (the store, the failure counts, the clocks) is taken in turn, and a
// password hash, the bulk of a login or registration, is worked out outside.
class WebApi {
public:
    using Clock = std::function<std::int64_t()>;  // UTC seconds
    using Nonce = std::function<std::uint32_t()>;
    using SteadyClock = std::function<std::int64_t()>;  // milliseconds, never going back

    WebApi(Store& store, WebApiConfig config, Clock clock, Nonce nonce, SteadyClock steady = steadyMs);

    WebReply getServer();
    WebReply serverData(std::string_view params);
    WebReply userLogin(std::string_view params);
    // baseUrl: "http://host:port/" as the client reached this service.
    WebReply update(std::string_view params, std::string_view baseUrl);

    // Replies to a parameter that could not be decrypted.
    static WebReply serverDataMalformed();
    static WebReply userLoginMalformed();
    static WebReply updateMalformed();
    // Replies to an attempt that is not made for now (the address is over
    // its rate); waitMs until it may be made.
    static WebReply serverDataThrottled(std::int64_t waitMs);
    static WebReply userLoginThrottled(std::int64_t waitMs);

    const WebApiConfig& config() const { return config_; }

    static std::int64_t steadyMs();

private:
    Store& store_;
    WebApiConfig config_;
    Clock clock_;
    Nonce nonce_;
    SteadyClock steady_;
    FailureBackoff failures_;
    // Checked in place of an unknown name's hash, so that an unknown name
    // takes as long to refuse as a wrong password.
    std::string decoyHash_;
    std::mutex mutex_;
};

// Checks registration fields as the client's form does (trimmed name of
// more than 3 characters, password of more than 3, e-mail with "@" and more
// than 5, mobile of more than 8, IM number of more than 5) plus what the
// service needs: no control characters and no "|" anywhere, at most 64
// characters of name and 128 of password.
bool registrationFieldsValid(std::string_view name, std::string_view password, std::string_view im,
                             std::string_view mobile, std::string_view email);

// Characters (code points) of a UTF-8 text.
std::size_t utf8Length(std::string_view s);
std::string_view trimmed(std::string_view s);

}  // namespace cf::service
