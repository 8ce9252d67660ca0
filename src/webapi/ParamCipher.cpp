#include "webapi/ParamCipher.h"

namespace cf::webapi {

std::string encryptParam(std::string_view, std::string_view) { return {}; }
std::string encryptParam(std::u16string_view, std::string_view) { return {}; }
std::string decryptReply(std::string_view, std::string_view) { return {}; }
std::string encryptBytes(std::string_view, std::string_view) { return {}; }
std::string decryptBytes(std::string_view, std::string_view) { return {}; }
ApiReply decodeReply(std::string_view, std::string_view) { return {}; }
std::string encodeReply(std::string_view, std::string_view) { return {}; }
std::string hostOfUrl(std::string_view) { return {}; }
std::string statusWordMessage(std::string_view) { return {}; }
const std::vector<std::string_view>& statusWords() { static const std::vector<std::string_view> w; return w; }
std::string serverDataParams(std::string_view, std::string_view, std::string_view, std::string_view, int) { return {}; }
std::string userLoginParams(std::string_view, std::string_view, std::string_view, std::string_view, std::string_view) { return {}; }
std::string updateParams(int, std::string_view) { return {}; }
std::vector<std::string> splitReplyFields(std::string_view) { return {}; }
ServerDataResult readServerData(const ApiReply&, std::string_view) { return {}; }

}  // namespace cf::webapi
