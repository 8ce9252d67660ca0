/*
 * Checks the settings key table and the typed and raw reads and writes of TMyPara. It then runs
 * the settings commands in this process through cf::cli::runCli, with captured output. Every test
 * works in a fresh TempDir that is passed with --dir. The command tests check the exit code, the
 * stderr text, and that soft.dll stays byte for byte the same after a refused write.
 */
#include "TempDir.h"
#include "cli/Cli.h"
#include "shell/settings/MyPara.h"
#include "shell/settings/SettingKeys.h"

#include <gtest/gtest.h>

#include <sstream>

using cf::test::TempDir;
namespace settings = cf::settings;

TEST(SettingKeys, TableIsConsistent) {
    const auto& all = settings::allSettingKeys();
    // The count is pinned, so adding or removing a key fails here until this number is changed.
    ASSERT_EQ(all.size(), 24u);
    for (const settings::KeyInfo& a : all) {
        // A Boolean key also matches the lines it is a prefix of: no key may
        // be a prefix of another.
        for (const settings::KeyInfo& b : all)
            if (&a != &b) EXPECT_NE(b.name.rfind(a.name, 0), 0u) << a.name << " is a prefix of " << b.name;
        // Compared by address: each name's lookup lands on its own entry, so no earlier entry
        // shares the name.
        EXPECT_EQ(settings::findSettingKey(a.name), &a);
        // Names are lowercase letters and digits only, yet "PlaySound" below is found, so lookup
        // ignores case.
        for (char c : a.name) EXPECT_TRUE((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')) << a.name;
    }
    EXPECT_EQ(settings::findSettingKey("PlaySound")->def, "1");
    EXPECT_EQ(settings::findSettingKey("nosuchkey"), nullptr);
    EXPECT_EQ(settings::findSettingKey("txcs")->def, "10");
    EXPECT_TRUE(settings::findSettingKey("accessword")->secret);
}

TEST(SettingKeys, TypedAccessUsesTheDefaultsAndTheFile) {
    TempDir dir;
    cf::TMyPara p(dir.path());
    EXPECT_TRUE(p.Get(settings::keys::playsound));
    EXPECT_FALSE(p.Get(settings::keys::taskclose));
    EXPECT_EQ(p.Get(settings::keys::txdm), 5);
    EXPECT_EQ(p.Get(settings::keys::siteurl), "http://127.0.0.1:9000/");
    p.Set(settings::keys::txdm, 7);
    p.Set(settings::keys::playsound, false);
    p.SetPara("closehour", "x");  // not an integer: the default
    EXPECT_EQ(p.Get(settings::keys::txdm), 7);
    EXPECT_FALSE(p.Get(settings::keys::playsound));
    // The stored "x" is not read as 0: the default closehour of 0 is returned instead.
    EXPECT_EQ(p.Get(settings::keys::closehour), 0);
    // A Boolean is written as the text "0" or "1".
    EXPECT_EQ(p.GetPara("playsound", ""), "0");
}

namespace {

struct CliRun {
    int code;
    std::string out, err;
};

// Exit code, stdout and stderr of one command run in this process.
CliRun cli(std::vector<std::string> args) {
    std::ostringstream o, e;
    const int code = cf::cli::runCli(args, o, e);
    return {code, o.str(), e.str()};
}

}  // namespace

TEST(SettingsCli, RefusesWhatWouldNotReadBack) {
    TempDir dir;
    const std::string d = dir.path().string();
    // The first good write creates soft.dll, so the refused writes below have a file to leave
    // untouched.
    ASSERT_EQ(cli({"--dir", d, "settings", "set", "txdm", "9"}).code, 0);
    const std::string before = dir.read("soft.dll");
    // Each pair would break the line-based file: "=", brackets, line breaks, an empty key, a
    // leading ";" or blank. Each must exit with 1 and "not stored".
    const struct {
        const char* key;
        const char* value;
    } bad[] = {{"a=b", "1"}, {"[config]", "1"}, {"x]", "1"}, {"two\nlines", "1"}, {"", "1"},
               {"txdm", "9\n[other]"}, {"txdm", "9\r"}, {";comment", "1"}, {" txdm", "1"}};
    for (const auto& b : bad) {
        CliRun r = cli({"--dir", d, "settings", "set", b.key, b.value});
        EXPECT_EQ(r.code, 1) << b.key;
        EXPECT_NE(r.err.find("not stored"), std::string::npos) << r.err;
    }
    EXPECT_EQ(dir.read("soft.dll"), before);
    EXPECT_EQ(cli({"--dir", d, "settings", "get", "txdm"}).out, "9\n");
    // A value may hold "=" and blanks.
    EXPECT_EQ(cli({"--dir", d, "settings", "set", "siteurl", "http://h/?a=b c"}).code, 0);
    EXPECT_EQ(cli({"--dir", d, "settings", "get", "siteurl"}).out, "http://h/?a=b c\n");
}

TEST(SettingsCli, KeysListsTheTableWithoutSecrets) {
    TempDir dir;
    CliRun r = cli({"--dir", dir.path().string(), "settings", "keys"});
    EXPECT_EQ(r.code, 0);
    // Columns are tab-separated: name, type, default, description.
    EXPECT_NE(r.out.find("playsound\tbool\t1\tsounds are played\n"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("txcs\tint\t10\t"), std::string::npos);
    // A secret key's default is listed as "(built in)", and the next check proves the real word
    // never appears.
    EXPECT_NE(r.out.find("accessword\ttext\t(built in)\t"), std::string::npos);
    EXPECT_EQ(r.out.find(std::string(cf::secrets::kDefaultAccessWord)), std::string::npos);
}

TEST(Cli, DirectoryMustExistForEveryCommand) {
    TempDir dir;
    dir.write("file", "x");
    // One path is missing and the other is a plain file; both must be refused.
    for (const std::string& d : {(dir / "missing").string(), (dir / "file").string()}) {
        for (const auto& args : std::vector<std::vector<std::string>>{
                 {"history", "export"}, {"history", "info"}, {"settings", "list"}, {"settings", "set", "txdm", "1"}}) {
            std::vector<std::string> full = {"--dir", d};
            full.insert(full.end(), args.begin(), args.end());
            CliRun r = cli(full);
            EXPECT_EQ(r.code, 1) << d << " " << args[0];
            // The error message names the directory it refused.
            EXPECT_NE(r.err.find(d), std::string::npos) << r.err;
            EXPECT_TRUE(r.out.empty());
        }
    }
    // No command created the missing directory.
    EXPECT_FALSE(std::filesystem::exists(dir / "missing"));
}
