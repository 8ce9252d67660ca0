#pragma once
// The web API's request parameter and reply encoding, and the pieces of the
// login request that do not touch the network.
//
// Parameter cipher: single DES, ECB, over the low byte of each character's
// UTF-16 code unit, NUL-filled to whole 8-byte blocks, written as upper-case
// hexadecimal. Texts are UTF-8 on this side; the key is a text handled the
// same way (its first 8 characters, NUL-extended).

#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace cf::webapi {

// what() is "Error: the last char is NULL char." or "Error: not a Hex String".
class CipherError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

inline constexpr std::string_view kLastCharNulText = "Error: the last char is NULL char.";
inline constexpr std::string_view kNotHexText = "Error: not a Hex String";

// Encrypts a UTF-8 text. Throws CipherError(kLastCharNulText) when the text
// ends in a NUL character. "" gives "".
std::string encryptParam(std::string_view text, std::string_view key);
// Same over a text given as UTF-16 code units.
std::string encryptParam(std::u16string_view text, std::string_view key);

// Decrypts hexadecimal text (either case; a last odd digit is ignored, so
// is a rest shorter than a block) and strips trailing NULs. Each plain byte
// is one character of code 0..255, returned as UTF-8. Throws
// CipherError(kNotHexText) for a pair that is not hexadecimal.
std::string decryptReply(std::string_view hex, std::string_view key);

// The same cipher over raw bytes (no character conversion; the NUL rule and
// the stripping of trailing NULs still apply).
std::string encryptBytes(std::string_view bytes, std::string_view key);
std::string decryptBytes(std::string_view hex, std::string_view key);

// A decrypted and parsed reply object.
struct ApiReply {
    bool isObject = false;  // decrypted and parsed to a JSON object
    std::int64_t code = 0;  // "code" (integer; missing or other type: 0)
    std::string data;       // "data" (text; a number gives its digits; missing: "")
    std::string crc;        // "crc", read like "data"
    bool hasCrc = false;    // "crc" present and not empty
};

// Decrypts the body with the key and parses it as JSON. A body that is not
// hexadecimal or not a JSON object gives isObject false, code 0, empty data;
// this never throws.
ApiReply decodeReply(std::string_view body, std::string_view key);

// Encrypts a JSON object as a reply body (used by the service side). The
// JSON text is written with \u escapes, so nothing is lost to the low-byte
// rule of the cipher.
std::string encodeReply(std::string_view jsonObjectText, std::string_view key);

// The text between the first "://" and the next "/", cut before the first
// ":"; "" when either marker is missing.
std::string hostOfUrl(std::string_view url);

// Endpoint paths under the chosen base URL.
inline constexpr std::string_view kEpLogin = "api/SoftApi/Login";
inline constexpr std::string_view kEpGetServer = "api/SoftApi/GetServer";
inline constexpr std::string_view kEpServerData = "api/SoftApi/ServerData?Rp=";
inline constexpr std::string_view kEpUpdate = "api/SoftApi/UpDate?Rp=";
inline constexpr std::string_view kEpUserLogin = "api/SoftApi/UserLogin?Rp=";
// Body of a healthy host check (after trimming): the JSON string "OK".
inline constexpr std::string_view kHostOkBody = "\"OK\"";
// The body of a host check passes when, trimmed of blanks and line breaks,
// it is exactly kHostOkBody.
bool hostCheckPassed(std::string_view body);
inline constexpr int kProductCode = 5;
inline constexpr int kUpdaterProductCode = 4;

// Support contact that ends the "versionerr" message.
inline constexpr std::string_view kSupportContact = "800088168";

// Status words: the "data" of a ServerData reply whose code is not 1.
//   "error" "参数错误", "timeout" "登陆超时，请重新登陆",
//   "loginagain" "用户在其他地方登陆,此处已下线！", "loginerr" "用户名或密码错误！",
//   "versionerr" "您当前版本太低，请升级新版本，客服QQ：" + kSupportContact.
// Any other word gives "".
std::string statusWordMessage(std::string_view word);
// The listed words, for the service side.
const std::vector<std::string_view>& statusWords();

// Login result record handed to the main window.
struct TGetInfo {
    std::int32_t UserID = 0;  // numeric user id of a successful login, else 0
    int Msg = 0;              // 1 after a successful login, else 0
    std::string MsgInfo;      // message after a failed login; may be empty
    std::string UserName;     // the user name that was sent
    void Clear() {
        UserID = 0;
        Msg = 0;
        MsgInfo.clear();
        UserName.clear();
    }
};

// "%s|%s|%d|%s|%s|%d": user name, password, 5, first stamp, latest stamp,
// login status. Nothing is escaped.
std::string serverDataParams(std::string_view userName, std::string_view password, std::string_view firstStamp,
                             std::string_view latestStamp, int loginStatus);
// "%s|%s|%s|%s|%s|%d": user name, password, IM number, mobile, e-mail, 5.
std::string userLoginParams(std::string_view userName, std::string_view password, std::string_view im,
                            std::string_view mobile, std::string_view email);
// "%d|%s": product code and version ("5|1.9", "4|1.2").
std::string updateParams(int productCode, std::string_view version);

// Splits at every "|" and every line break (CR LF counts as one).
std::vector<std::string> splitReplyFields(std::string_view data);

// What one ServerData reply means for the login worker.
struct ServerDataResult {
    TGetInfo info;            // cleared, UserName set, then filled as below
    bool accepted = false;    // code was 1 (the login status then becomes 2)
    std::string latestStamp;  // field 2 when info.Msg is 1, else ""
};
// Code 1 with at least 5 fields: Msg 1, latest stamp field 2, UserID the
// integer of field 4 (0 if it is not one). Code 1 with fewer fields: a
// failure with an empty message. Other codes: Msg 0 and the status word's
// message (empty for an unknown word).
ServerDataResult readServerData(const ApiReply& reply, std::string_view userName);

}  // namespace cf::webapi
