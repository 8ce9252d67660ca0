#pragma once
// Built-in key texts shared by the client and the self-hosted service.
// Each is the DEFAULT of a setting (named below), never a value to be used
// directly: whoever runs a service of their own can change it, and the
// client then has to be configured with the same value. Keep them out of
// logs and messages.

#include <string_view>

namespace cf::secrets {

// Key of the parameter cipher for every web API request and reply.
inline constexpr std::string_view kDefaultWebApiKey = "tumlek93";
inline constexpr std::string_view kWebApiKeySetting = "webapikey";

// Key under which the remembered password is stored in "config.dll".
inline constexpr std::string_view kDefaultPasswordKey = "hyk3vuna";
inline constexpr std::string_view kPasswordKeySetting = "pwdkey";

// Access word sent as user.paw in the data-service login; the same for
// every user (13 lower-case letters).
inline constexpr std::string_view kDefaultAccessWord = "qmxbrtvkzplwa";
inline constexpr std::string_view kAccessWordSetting = "accessword";

}  // namespace cf::secrets
