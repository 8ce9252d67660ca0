/*
 * Checks a registration form and turns the service's reply into what the form shows.
 * checkRegistration goes through the fields in a fixed order and stops at the first failure, using
 * trimmed and charCount. registrationParams builds the request text from the trimmed fields.
 * registrationOutcome maps the reply's code to a success text, a message or nothing.
 */
#include "account/Registration.h"

namespace cf::account {

std::string trimmed(std::string_view s) {
    // The compare is unsigned, so UTF-8 lead and continuation bytes (0x80 and up) never count as
    // blank; only bytes up to 0x20 are stripped.
    const auto blank = [](char c) { return static_cast<unsigned char>(c) <= ' '; };
    while (!s.empty() && blank(s.front())) s.remove_prefix(1);
    while (!s.empty() && blank(s.back())) s.remove_suffix(1);
    return std::string(s);
}

std::size_t charCount(std::string_view utf8) {
    std::size_t n = 0;
    for (char c : utf8)
        if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) ++n;
    return n;
}

RegCheck checkRegistration(const TRegForm& f) {
    const std::string user = trimmed(f.user);
    if (user.empty()) return {"用户名不能为空！", RegField::User};
    // The lengths are strict: "abc", with three characters, fails and "abcd" passes.
    if (charCount(user) <= 3) return {"用户名必须大于3个字符！", RegField::User};
    if (f.pwd.empty()) return {"用户密码不能为空！", RegField::Pwd};
    if (charCount(f.pwd) <= 3) return {"用户密码必须大于3个字符！", RegField::Pwd};
    if (f.pwd2.empty()) return {"确认密码不能为空！", RegField::Pwd2};
    // A mismatch sends focus to the first password field, not to the confirmation.
    if (f.pwd != f.pwd2) return {"两次输入密码不一致，请重新输入！", RegField::Pwd};
    if (trimmed(f.mail).empty()) return {"EMail地址不能为空！", RegField::Mail};
    if (f.mail.find('@') == std::string::npos)
        return {"EMail地址格式不正确，正确格式如：\"user@example.com\"！", RegField::Mail};
    if (charCount(f.mail) <= 5) return {"EMail地址不符合规范，请重新输入！", RegField::Mail};
    if (charCount(f.mob) <= 8) return {"手机号码必须大于8个字符！", RegField::Mob};
    if (charCount(f.qq) <= 5) return {"QQ号码必须大于5个字符！", RegField::Qq};
    return {};
}

std::string registrationParams(const TRegForm& f) {
    return webapi::userLoginParams(trimmed(f.user), trimmed(f.pwd), trimmed(f.qq), trimmed(f.mob), trimmed(f.mail));
}

RegOutcome registrationOutcome(bool answered, const webapi::ApiReply& reply, const TRegForm& f) {
    using Kind = RegOutcome::Kind;
    if (!answered || !reply.isObject) return {Kind::Message, std::string(kRequestFailedText)};
    switch (reply.code) {
        case 0:
            // Shows the trimmed name and the password as typed.
            return {Kind::Success, "新用户注册成功，请牢记以下登录信息，以便下次登录：\n用户名:" + trimmed(f.user) +
                                       "\n用户密码：" + f.pwd};
        case -1: return {Kind::Message, "参数错误，请重新输入！"};
        case -2: return {Kind::Message, "用户已存在，请选择其他用户名！"};
        case -3: return {Kind::Message, std::string(kRequestFailedText)};
        // Any code other than 0, -1, -2 or -3 leaves the form without a text.
        default: return {Kind::Nothing, {}};
    }
}

}  // namespace cf::account
