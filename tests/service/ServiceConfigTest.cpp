// chengfeng-service's configuration file: what a line says, and every bad
// line named with its number.

#include "service/ConfigFile.h"

#include <gtest/gtest.h>

using cf::service::parseConfig;

namespace {

// Names a file may set in these tests; parseConfig reports any other name as an unknown option.
const std::set<std::string> kAllowed = {"db", "http-port", "bind", "update-crc", "seed"};
// Names that parseConfig refuses in a file with their own "given on the command line only" error,
// not as unknown options.
const std::set<std::string> kCommandLineOnly = {"add-user", "setup-only"};

}  // namespace

TEST(ServiceConfig, ReadsNamesAndValuesSkippingCommentsAndBlankLines) {
    // One text covering each rule: extra bytes before the first comment, a blank line, an indented
    // comment, a tab before a name, a CRLF ending, a leading "--" on a name, spaces around a
    // value, empty quotes, quotes that keep inner spaces, and a last line with no line break.
    const std::string text =
        "\xEF\xBB\xBF# the store\n"
        "db = /var/lib/chengfeng-service/service.db\n"
        "\n"
        "   # indented comment\n"
        "\thttp-port=9000\r\n"
        "--bind =  127.0.0.1  \n"
        "update-crc = \"\"\n"
        "seed = \" 7 \"";  // no line break at the end
    const auto c = parseConfig(text, kAllowed, kCommandLineOnly);
    // errors.front() is only streamed when the assertion fails, that is, when errors is not empty.
    ASSERT_TRUE(c.errors.empty()) << c.errors.front();
    ASSERT_EQ(c.entries.size(), 5u);
    const std::vector<std::tuple<std::string, std::string, int>> want = {
        {"db", "/var/lib/chengfeng-service/service.db", 2},
        {"http-port", "9000", 5},
        {"bind", "127.0.0.1", 6},
        {"update-crc", "", 7},
        {"seed", " 7 ", 8},
    };
    for (std::size_t i = 0; i < want.size(); ++i) {
        EXPECT_EQ(c.entries[i].name, std::get<0>(want[i]));
        EXPECT_EQ(c.entries[i].value, std::get<1>(want[i]));
        EXPECT_EQ(c.entries[i].line, std::get<2>(want[i]));
    }
}

TEST(ServiceConfig, EveryBadLineIsNamed) {
    struct Case {
        const char* line;
        const char* says;
    } cases[] = {
        {"http-port 9000", "is not \"name = value\""},
        {"= 9000", "no option name"},
        {"htp-port = 9000", "unknown option \"htp-port\""},
        {"add-user = demo:secret", "\"add-user\" is given on the command line only"},
        {"setup-only = 1", "\"setup-only\" is given on the command line only"},
        {"seed =", "has no value"},
        {"db = \"/var/lib/x.db", "unclosed or extra double quote"},
        {"db = \"a\"b\"", "unclosed or extra double quote"},
        {"db = a\x01"
         "b",
         "control character"},
    };
    for (const Case& c : cases) {
        const auto r = parseConfig(std::string("# first\n") + c.line + "\n", kAllowed, kCommandLineOnly);
        ASSERT_EQ(r.errors.size(), 1u) << c.line;
        // rfind with position 0 only matches at the start, so this is a prefix test.
        EXPECT_EQ(r.errors.front().rfind("line 2: ", 0), 0u) << r.errors.front();
        EXPECT_NE(r.errors.front().find(c.says), std::string::npos) << r.errors.front();
    }
    // A second setting of the same option names the first.
    const auto twice = parseConfig("db = a\nseed = 1\ndb = b\n", kAllowed, kCommandLineOnly);
    ASSERT_EQ(twice.errors.size(), 1u);
    EXPECT_EQ(twice.errors.front(), "line 3: \"db\" is given again (first on line 1)");
    // Several bad lines: each one is reported.
    EXPECT_EQ(parseConfig("x = 1\ny = 2\ndb = ok\n", kAllowed, kCommandLineOnly).errors.size(), 2u);
}
