// The remembered account file and the registration rules.

#include "TempDir.h"
#include "account/RememberedAccount.h"
#include "account/Registration.h"
#include "shell/settings/IniFile.h"
#include "webapi/ParamCipher.h"

#include <gtest/gtest.h>

#include <filesystem>

using cf::test::TempDir;
namespace account = cf::account;
namespace fs = std::filesystem;

namespace {
// The same key is given to saving, loading and encryptParam, so the stored value can be compared
// with a cipher output made here.
const std::string kKey = "hyk3vuna";
}

TEST(RememberedAccount, RoundTripKeepsThePasswordEncryptedAndTheFilePrivate) {
    TempDir dir;
    account::saveRememberedAccount(dir.path(), "demo", "demo1234", true, true, kKey);
    // The raw file is read to check that the plain password appears nowhere in it.
    const std::string text = dir.read("config.dll");
    EXPECT_EQ(text.find("demo1234"), std::string::npos);
    const cf::IniFile ini(dir / "config.dll");
    EXPECT_EQ(ini.ReadString("client", "user", ""), "demo");
    EXPECT_EQ(ini.ReadString("client", "repwd", ""), "1");
    EXPECT_EQ(ini.ReadString("client", "auto", ""), "1");
    // The stored password must equal a fresh encryptParam of the same text and key, so the cipher
    // output is expected to be repeatable.
    EXPECT_EQ(ini.ReadString("client", "pwd", ""), cf::webapi::encryptParam("demo1234", kKey));
#ifndef _WIN32
    // Masking with perms::all keeps only the permission bits. Only owner read and write may be
    // left, and this is checked only off Windows.
    EXPECT_EQ(fs::status(dir / "config.dll").permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write);
#endif

    const account::TRememberedAccount a = account::loadRememberedAccount(dir.path(), kKey);
    EXPECT_EQ(a.user, "demo");
    EXPECT_EQ(a.password, "demo1234");
    EXPECT_TRUE(a.repwd);
    EXPECT_TRUE(a.autoLogin);

    // Saved again without remembering: no password, no automatic login; the
    // file's lines of other sections stay.
    cf::IniFile(dir / "config.dll").WriteString("other", "k", "v");
    account::saveRememberedAccount(dir.path(), "demo", "demo1234", false, true, kKey);
    const account::TRememberedAccount b = account::loadRememberedAccount(dir.path(), kKey);
    EXPECT_EQ(b.user, "demo");
    EXPECT_EQ(b.password, "");
    EXPECT_FALSE(b.repwd);
    EXPECT_FALSE(b.autoLogin);
    // The default "x" differs from the expected value, so this passes only when pwd is read back
    // as empty rather than falling back to the default.
    EXPECT_EQ(ini.ReadString("client", "pwd", "x"), "");
    EXPECT_EQ(ini.ReadString("other", "k", ""), "v");
}

TEST(RememberedAccount, OddFilesReadAsNothingRemembered) {
    TempDir dir;
    // An empty directory has no file at all, which must load as no user.
    EXPECT_EQ(account::loadRememberedAccount(dir.path(), kKey).user, "");

    // A password kept although remembering is off is not used; one that is
    // not hexadecimal reads as empty.
    const std::string pwd = cf::webapi::encryptParam("secret77", kKey);
    // A valid ciphertext is stored with repwd=0, so the loader must ignore it because of the flag
    // and not because it cannot be read.
    dir.write("config.dll", "[client]\r\nuser=ann\r\nrepwd=0\r\npwd=" + pwd + "\r\nauto=1\r\n");
    account::TRememberedAccount a = account::loadRememberedAccount(dir.path(), kKey);
    EXPECT_EQ(a.user, "ann");
    EXPECT_EQ(a.password, "");
    // ZZ is not hexadecimal, and the auto key is absent, so autoLogin is expected to be false.
    dir.write("config.dll", "[client]\r\nuser=ann\r\nrepwd=1\r\npwd=ZZ\r\n");
    a = account::loadRememberedAccount(dir.path(), kKey);
    EXPECT_EQ(a.password, "");
    EXPECT_TRUE(a.repwd);
    EXPECT_FALSE(a.autoLogin);

    // Something that is not a file in its place: nothing, and saving throws
    // without touching it.
    fs::remove(dir / "config.dll");
    // A directory with the file's name makes both reading and writing fail.
    fs::create_directory(dir / "config.dll");
    EXPECT_EQ(account::loadRememberedAccount(dir.path(), kKey).user, "");
    EXPECT_ANY_THROW(account::saveRememberedAccount(dir.path(), "x", "yyyy", true, false, kKey));
    EXPECT_TRUE(fs::is_directory(dir / "config.dll"));
}

TEST(Registration, ChecksInOrder) {
    const account::TRegForm good{"abcd", "pass", "pass", "a@b.cn", "123456789", "123456"};
    // In each case below every field is valid except one, so the message and focus show which
    // check comes first.
    ASSERT_TRUE(account::checkRegistration(good).ok());
    using F = account::RegField;
    const struct {
        account::TRegForm form;
        const char* message;
        F focus;
    } cases[] = {
        {{"   ", "pass", "pass", "a@b.cn", "123456789", "123456"}, "用户名不能为空！", F::User},
        {{" abc ", "pass", "pass", "a@b.cn", "123456789", "123456"}, "用户名必须大于3个字符！", F::User},
        {{"张三李", "pass", "pass", "a@b.cn", "123456789", "123456"}, "用户名必须大于3个字符！", F::User},
        {{"abcd", "", "", "a@b.cn", "123456789", "123456"}, "用户密码不能为空！", F::Pwd},
        {{"abcd", "abc", "abc", "a@b.cn", "123456789", "123456"}, "用户密码必须大于3个字符！", F::Pwd},
        {{"abcd", "pass", "", "a@b.cn", "123456789", "123456"}, "确认密码不能为空！", F::Pwd2},
        {{"abcd", "pass", "pasS", "a@b.cn", "123456789", "123456"}, "两次输入密码不一致，请重新输入！", F::Pwd},
        {{"abcd", "pass", "pass", "  ", "123456789", "123456"}, "EMail地址不能为空！", F::Mail},
        {{"abcd", "pass", "pass", "ab.cn", "123456789", "123456"},
         "EMail地址格式不正确，正确格式如：\"user@example.com\"！", F::Mail},
        {{"abcd", "pass", "pass", "a@b.c", "123456789", "123456"}, "EMail地址不符合规范，请重新输入！", F::Mail},
        {{"abcd", "pass", "pass", "a@b.cn", "12345678", "123456"}, "手机号码必须大于8个字符！", F::Mob},
        {{"abcd", "pass", "pass", "a@b.cn", "123456789", "12345"}, "QQ号码必须大于5个字符！", F::Qq},
    };
    // Trimmed " abc " has three characters. Three Chinese characters take nine UTF-8 bytes but
    // still fail, so length is counted in characters. A mobile number of 8 characters and a QQ
    // number of 5 also fail, so each must be longer than that. A mismatched confirmation sets the
    // focus on Pwd, not Pwd2.
    for (const auto& c : cases) {
        const account::RegCheck r = account::checkRegistration(c.form);
        // The streamed fields name the failing case in the test output.
        EXPECT_EQ(r.message, c.message) << c.form.user << "|" << c.form.pwd << "|" << c.form.mail;
        EXPECT_EQ(r.focus, c.focus) << c.message;
    }
    // Four characters of any kind pass; a password of four digits and a
    // blank passes with its blank but is sent without it.
    EXPECT_TRUE(account::checkRegistration({"张三李四", "123 ", "123 ", "a@b.cn", "123456789", "123456"}).ok());
    const account::TRegForm blank{" abcd ", "1234 ", "1234 ", " a@b.cn ", "123456789", "123456"};
    ASSERT_TRUE(account::checkRegistration(blank).ok());
    // The blanks are trimmed from the user name, the password and the mail address in the sent
    // text, whose fields run user, password, QQ, mobile, mail, then 5.
    EXPECT_EQ(account::registrationParams(blank), "abcd|1234|123456|123456789|a@b.cn|5");
}

TEST(Registration, OutcomeOfTheAnswer) {
    const account::TRegForm form{" abcd ", "1234 ", "1234 ", "a@b.cn", "123456789", "123456"};
    using K = account::RegOutcome::Kind;
    cf::webapi::ApiReply reply;
    // With isObject set, only the code decides the outcome in the loop below.
    reply.isObject = true;
    const struct {
        std::int64_t code;
        K kind;
        std::string text;
    } cases[] = {
        {0, K::Success, "新用户注册成功，请牢记以下登录信息，以便下次登录：\n用户名:abcd\n用户密码：1234 "},
        {-1, K::Message, "参数错误，请重新输入！"},
        {-2, K::Message, "用户已存在，请选择其他用户名！"},
        {-3, K::Message, "请求出差，请稍后再试！"},
        {7, K::Nothing, ""},
    };
    // The success text shows the trimmed user name but the password with its trailing blank. An
    // unknown code such as 7 gives Nothing with empty text.
    for (const auto& c : cases) {
        reply.code = c.code;
        const account::RegOutcome out = account::registrationOutcome(true, reply, form);
        EXPECT_EQ(out.kind, c.kind) << c.code;
        EXPECT_EQ(out.text, c.text) << c.code;
    }
    // No answer, or one that is not an object: the request failed.
    EXPECT_EQ(account::registrationOutcome(false, reply, form).text, "请求出差，请稍后再试！");
    EXPECT_EQ(account::registrationOutcome(true, cf::webapi::ApiReply{}, form).text, "请求出差，请稍后再试！");
}
