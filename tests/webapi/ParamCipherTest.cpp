/*
 * Pins down the web API's parameter cipher and the helpers around it. Text is DES-encrypted under
 * a key of eight characters and written as upper-case hex, filled with code 0 up to whole blocks;
 * decryption tolerates some input and raises CipherError with fixed texts for the rest.
 * encodeReply/decodeReply wrap JSON replies in that cipher. The later tests cover the plain-text
 * helpers: host extraction, the host-check body, the status-word table, the '|'-joined parameter
 * strings and reading a server-data reply into a login result. The tests share no state; each
 * builds its inputs from literals, latin1 and the compiled default keys.
 */
#include "webapi/ParamCipher.h"
#include "webapi/Secrets.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace cf::webapi;

namespace {

// A key or text whose characters have the codes of the given bytes, as UTF-8.
std::string latin1(std::initializer_list<int> codes) {
    // Codes below 0x80 are one byte; higher codes take the two-byte UTF-8 form, e.g. 0xAB gives
    // 0xC0|0x02 = 0xC2, then 0x80|0x2B = 0xAB. The codes used here all stay within 0..0xFF.
    std::string s;
    for (int c : codes) {
        if (c < 0x80) {
            s.push_back(char(c));
        } else {
            s.push_back(char(0xC0 | c >> 6));
            s.push_back(char(0x80 | (c & 0x3F)));
        }
    }
    return s;
}

// The cipher takes one byte per character, so key bytes above 0x7F have to go in as these two-byte
// characters to reach it as single bytes.
const std::string kFipsKey = latin1({0x01, 0x23, 0x45, 0x67, 0x89, 0xAB, 0xCD, 0xEF});

// Passes only if f throws CipherError whose what() equals text exactly; a normal return, or any
// other exception type escaping the catch, fails the test.
void expectCipherError(auto&& f, std::string_view text) {
    try {
        f();
        ADD_FAILURE() << "no error";
    } catch (const CipherError& e) {
        EXPECT_EQ(e.what(), std::string(text));
    }
}

}  // namespace

TEST(ParamCipher, DesKnownAnswers) {
    // FIPS 81, ECB example.
    EXPECT_EQ(encryptParam("Now is t", kFipsKey), "3FA40E8A984D4815");
    EXPECT_EQ(encryptParam("Now is the time for all ", kFipsKey),
              "3FA40E8A984D4815"
              "6A271787AB8883F9"
              "893D51EC4B563B53");
    EXPECT_EQ(decryptReply("3FA40E8A984D48156A271787AB8883F9893D51EC4B563B53", kFipsKey), "Now is the time for all ");
    // The classic worked example: key 133457799BBCDFF1, plain 0123456789ABCDEF.
    const std::string key = latin1({0x13, 0x34, 0x57, 0x79, 0x9B, 0xBC, 0xDF, 0xF1});
    // The u16string_view overload takes each UTF-16 unit's low byte, so these eight units form
    // exactly the 8-byte plain block of the worked example.
    EXPECT_EQ(encryptParam(std::u16string_view(u"\x01\x23\x45\x67\x89\xAB\xCD\xEF"), key), "85E813540F0AB405");
    // Decryption gives text back as UTF-8, so bytes above 0x7F come out as two-byte characters;
    // latin1 builds the same form to compare against.
    EXPECT_EQ(decryptReply("85E813540F0AB405", key), latin1({0x01, 0x23, 0x45, 0x67, 0x89, 0xAB, 0xCD, 0xEF}));
}

TEST(ParamCipher, BlockPaddingAndLengths) {
    const std::string_view key = cf::secrets::kDefaultWebApiKey;
    // Sizes count hex digits, two per byte: 8 characters make one 8-byte block (16 digits), 9
    // spill into a second block (32), and empty text gives no block at all.
    EXPECT_EQ(encryptParam("", key), "");
    EXPECT_EQ(encryptParam("12345678", key).size(), 16u);
    EXPECT_EQ(encryptParam("123456789", key).size(), 32u);
    // NUL fill to a whole block, gone again after decryption; code-0 characters inside the
    // text stay.
    EXPECT_EQ(encryptParam("abc", key).size(), 16u);
    EXPECT_EQ(decryptReply(encryptParam("abc", key), key), "abc");
    // Eleven characters: "ab", eight code-0 characters, then "x". Only fill after the last
    // character is stripped, so the inner run survives because the text ends in 'x'.
    const std::string inner("ab\0\0\0\0\0\0\0\0x", 11);
    EXPECT_EQ(decryptReply(encryptParam(inner, key), key), inner);
    const std::string params = "user|pass|5|stamp1|stamp2|1";
    EXPECT_EQ(decryptReply(encryptParam(params, key), key), params);
}

TEST(ParamCipher, LastCharNulIsRefused) {
    // Decryption drops trailing code-0 fill, so text ending in code 0 could not come back whole;
    // both overloads refuse it with the fixed message instead.
    expectCipherError([] { encryptParam(std::string("abc\0", 4), "tumlek93"); }, kLastCharNulText);
    expectCipherError([] { encryptParam(std::u16string_view(u"x\0", 2), "tumlek93"); }, kLastCharNulText);
    EXPECT_EQ(std::string(kLastCharNulText), "Error: the last char is NULL char.");
}

TEST(ParamCipher, KeyTakesFirstEightCharactersNulExtended) {
    // Keys shorter than eight characters are filled with code 0, and characters past the eighth
    // are dropped.
    EXPECT_EQ(encryptParam("param", "abcdef"), encryptParam("param", std::string("abcdef\0\0", 8)));
    EXPECT_EQ(encryptParam("param", "abcdefghij"), encryptParam("param", "abcdefgh"));
    // 'h' (0x68) and 'x' (0x78) differ in bit 4, which DES uses; 'h' and 'i' (0x69) differ only in
    // bit 0, which it ignores, so those two keys match.
    EXPECT_NE(encryptParam("param", "abcdefgh"), encryptParam("param", "abcdefgx"));
    // The lowest bit of each key byte is DES parity and plays no part.
    EXPECT_EQ(encryptParam("param", "abcdefgh"), encryptParam("param", "abcdefgi"));
    // An empty key is all zero bytes, a weak DES key: it still works.
    EXPECT_EQ(decryptReply(encryptParam("weak key", ""), ""), "weak key");
}

TEST(ParamCipher, CharactersKeepOnlyTheirLowByte) {
    // 张 is U+5F20, 三 is U+4E09: sent as 0x20 and 0x09.
    EXPECT_EQ(encryptParam("张三|pw", "tumlek93"), encryptParam(" \t|pw", "tumlek93"));
    // Characters from U+0080 to U+00FF survive a round trip.
    EXPECT_EQ(decryptReply(encryptParam("é£ÿ", "tumlek93"), "tumlek93"), "é£ÿ");
}

TEST(ParamCipher, HexadecimalReading) {
    const std::string upper = encryptParam("Now is t", kFipsKey);
    std::string lower = upper;
    for (char& c : lower) c = char(std::tolower(static_cast<unsigned char>(c)));
    // Hex digits are read in either case.
    EXPECT_EQ(decryptReply(lower, kFipsKey), "Now is t");
    // 17 digits: the last one is ignored.
    EXPECT_EQ(decryptReply(upper + "Z", kFipsKey), "Now is t");
    // An odd trailing digit is dropped before any digit check, which is why 'Z' passes there while
    // a non-hex character inside a pair fails below.
    EXPECT_EQ(decryptReply(upper + "7", kFipsKey), "Now is t");
    // A rest shorter than a block is ignored.
    EXPECT_EQ(decryptReply(upper + "0102", kFipsKey), "Now is t");
    EXPECT_EQ(decryptReply("", kFipsKey), "");

    // Each has a character that is not a hex digit inside a digit pair: 'G', a space, or the first
    // byte of é.
    for (std::string_view bad : {"0G", "G0", "3FA40E8A984D48 5", "3FA40E8A984D481é"})
        expectCipherError([&] { decryptReply(bad, kFipsKey); }, kNotHexText);
    EXPECT_EQ(std::string(kNotHexText), "Error: not a Hex String");
}

TEST(ParamCipher, DecodeReply) {
    const std::string key(cf::secrets::kDefaultWebApiKey);
    // The crc field is kept as text, so a negative value here and a value beyond 32-bit signed
    // range below both arrive unchanged.
    const ApiReply ok = decodeReply(encodeReply(R"({"code":1,"data":"a|b|c","crc":"-559038737"})", key), key);
    EXPECT_TRUE(ok.isObject);
    EXPECT_EQ(ok.code, 1);
    EXPECT_EQ(ok.data, "a|b|c");
    EXPECT_TRUE(ok.hasCrc);
    EXPECT_EQ(ok.crc, "-559038737");

    // Numbers read as text give their digits; missing keys give 0 and "".
    const ApiReply num = decodeReply(encodeReply(R"({"data":12,"crc":3735928559})", key), key);
    EXPECT_TRUE(num.isObject);
    EXPECT_EQ(num.code, 0);
    EXPECT_EQ(num.data, "12");
    EXPECT_EQ(num.crc, "3735928559");

    // Non-ASCII text survives the low-byte cipher through \u escapes.
    const ApiReply cn = decodeReply(encodeReply(R"({"code":0,"data":"用户名或密码错误！"})", key), key);
    EXPECT_EQ(cn.data, "用户名或密码错误！");
    EXPECT_FALSE(cn.hasCrc);

    // Each body fails differently: not hex, empty, a JSON array instead of an object, broken JSON,
    // or valid JSON encrypted under another key. All must give the same empty reply: isObject
    // false, code 0, data "".
    for (const std::string& body :
         {std::string("0G"), std::string("not hex at all"), std::string(), encryptParam("[1,2]", key),
          encryptParam("{broken", key), encryptParam("{\"code\":1}", "otherkey")}) {
        const ApiReply r = decodeReply(body, key);
        EXPECT_FALSE(r.isObject) << body;
        EXPECT_EQ(r.code, 0);
        EXPECT_EQ(r.data, "");
    }
}

TEST(WebApi, HostOfUrl) {
    struct Case {
        std::string url, host;
    };
    // The host is the text after "://" up to the next ':' or '/'; a URL with no '/' after its
    // host, no scheme, or an empty host gives "".
    for (const Case& c : std::vector<Case>{{"http://api.example.com/", "api.example.com"},
                                           {"http://10.0.0.5:9000/", "10.0.0.5"},
                                           {"http://h.example/api/SoftApi/Login", "h.example"},
                                           {"http://no-slash.example", ""},
                                           {"no-scheme.example/", ""},
                                           {"http:///", ""},
                                           {"", ""}})
        EXPECT_EQ(hostOfUrl(c.url), c.host) << c.url;
}

TEST(WebApi, HostCheckBody) {
    // Surrounding whitespace is trimmed; what remains must be exactly "OK" with its quotes,
    // case-sensitive, with nothing before or after.
    for (const char* body : {"\"OK\"", "  \"OK\"\r\n", "\n\t\"OK\" "}) EXPECT_TRUE(hostCheckPassed(body)) << body;
    for (const char* body : {"OK", "\"ok\"", "\"OK\"x", "", "\"OK", "<html>\"OK\"</html>"})
        EXPECT_FALSE(hostCheckPassed(body)) << body;
}

TEST(WebApi, StatusWords) {
    EXPECT_EQ(statusWordMessage("error"), "参数错误");
    EXPECT_EQ(statusWordMessage("timeout"), "登陆超时，请重新登陆");
    EXPECT_EQ(statusWordMessage("loginagain"), "用户在其他地方登陆,此处已下线！");
    EXPECT_EQ(statusWordMessage("loginerr"), "用户名或密码错误！");
    EXPECT_EQ(statusWordMessage("versionerr"), "您当前版本太低，请升级新版本，客服QQ：" + std::string(kSupportContact));
    // Lookup is case-sensitive, and unknown or empty words map to "", which readServerData uses as
    // MsgInfo.
    EXPECT_EQ(statusWordMessage("LOGINERR"), "");
    EXPECT_EQ(statusWordMessage(""), "");
    EXPECT_EQ(statusWords().size(), 5u);
}

TEST(WebApi, ParameterStrings) {
    EXPECT_EQ(serverDataParams("u", "p", "s1", "s2", 1), "u|p|5|s1|s2|1");
    // Fields are joined with '|' and nothing is escaped, so a user name holding '|' adds a field;
    // the product code 5 is always the third field.
    EXPECT_EQ(serverDataParams("a|b", "", "", "", 2), "a|b||5|||2");
    EXPECT_EQ(userLoginParams("u", "p", "10001", "13800000000", "a@b.c"), "u|p|10001|13800000000|a@b.c|5");
    // "5|1.9" is the question the update test's API stub waits for before it makes an offer.
    EXPECT_EQ(updateParams(kProductCode, "1.9"), "5|1.9");
    EXPECT_EQ(updateParams(kUpdaterProductCode, "0"), "4|0");
}

TEST(WebApi, ServerDataReplyToLoginResult) {
    auto reply = [](std::int64_t code, std::string data) {
        ApiReply r;
        r.isObject = true;
        r.code = code;
        r.data = std::move(data);
        return r;
    };

    // Five fields give Msg 1: the third is the latest stamp and the fifth the user ID; the user
    // name comes from the caller, not the reply.
    ServerDataResult ok = readServerData(reply(1, "x|y|20260101120000|z|1024"), "alice");
    EXPECT_TRUE(ok.accepted);
    EXPECT_EQ(ok.info.Msg, 1);
    EXPECT_EQ(ok.info.UserID, 1024);
    EXPECT_EQ(ok.info.UserName, "alice");
    EXPECT_EQ(ok.info.MsgInfo, "");
    EXPECT_EQ(ok.latestStamp, "20260101120000");

    // Line breaks split too; a field 4 that is not an integer gives 0.
    ServerDataResult lines = readServerData(reply(1, "x\r\ny\nstamp|z|12ab|extra"), "bob");
    EXPECT_EQ(lines.info.Msg, 1);
    EXPECT_EQ(lines.latestStamp, "stamp");
    EXPECT_EQ(lines.info.UserID, 0);

    // Four fields: accepted by the API, still a failure with no message.
    ServerDataResult four = readServerData(reply(1, "a|b|c|d"), "carol");
    EXPECT_TRUE(four.accepted);
    EXPECT_EQ(four.info.Msg, 0);
    EXPECT_EQ(four.info.MsgInfo, "");
    EXPECT_EQ(four.latestStamp, "");

    // Code 0 turns the data into a status word and its message; an unknown code such as -3 leaves
    // MsgInfo empty, as does a default ApiReply.
    ServerDataResult refused = readServerData(reply(0, "loginerr"), "dave");
    EXPECT_FALSE(refused.accepted);
    EXPECT_EQ(refused.info.Msg, 0);
    EXPECT_EQ(refused.info.MsgInfo, "用户名或密码错误！");
    EXPECT_EQ(refused.info.UserName, "dave");

    EXPECT_EQ(readServerData(reply(-3, "whatever"), "e").info.MsgInfo, "");
    EXPECT_EQ(readServerData(ApiReply{}, "f").info.Msg, 0);

    // Empty data gives no fields, while empty fields between and after separators are kept, so
    // "a||b|" gives four.
    EXPECT_EQ(splitReplyFields(""), std::vector<std::string>{});
    EXPECT_EQ(splitReplyFields("a||b|"), (std::vector<std::string>{"a", "", "b", ""}));
}

TEST(WebApi, KeyDefaults) {
    // Fixes the compiled default keys and the access word's length, so that any change to them
    // fails here.
    EXPECT_EQ(cf::secrets::kDefaultWebApiKey, "tumlek93");
    EXPECT_EQ(cf::secrets::kDefaultPasswordKey, "hyk3vuna");
    EXPECT_EQ(cf::secrets::kDefaultAccessWord.size(), 13u);
}
