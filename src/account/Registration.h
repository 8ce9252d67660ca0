#pragma once
// The rules of the registration form and the meaning of the service's
// answer. Texts are UTF-8; lengths count characters (code points).

#include "webapi/ParamCipher.h"

#include <string>
#include <string_view>

namespace cf::account {

// The form's fields as typed.
struct TRegForm {
    std::string user, pwd, pwd2, mail, mob, qq;
};

enum class RegField { None, User, Pwd, Pwd2, Mail, Mob, Qq };

struct RegCheck {
    std::string message;  // empty: the form passes
    RegField focus = RegField::None;
    bool ok() const { return message.empty(); }
};

// The checks in their order; the first that fails gives its message and the
// field to focus. Only the user name and the first e-mail check look at the
// trimmed text.
RegCheck checkRegistration(const TRegForm& form);

// Trimmed of blanks and control characters at both ends.
std::string trimmed(std::string_view s);
// Characters (code points) of a UTF-8 text.
std::size_t charCount(std::string_view utf8);

// The parameter string of the request: the trimmed user name, password,
// instant-messenger number, mobile number and e-mail address, and 5.
std::string registrationParams(const TRegForm& form);

// What the form shows after the request.
struct RegOutcome {
    enum class Kind { Success, Message, Nothing } kind = Kind::Nothing;
    std::string text;  // the success dialog's text or the message
};
// answered false: the request failed (no answer, a refused request).
RegOutcome registrationOutcome(bool answered, const webapi::ApiReply& reply, const TRegForm& form);

inline constexpr std::string_view kRequestFailedText = "请求出差，请稍后再试！";

}  // namespace cf::account
