#include "TempDir.h"
#include "cli/Cli.h"
#include "platform/FileIo.h"
#include "shell/settings/IniFile.h"
#include "shell/settings/MyPara.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

using cf::TMyPara;
using cf::test::TempDir;

namespace {

std::vector<std::uint8_t> bytes(const std::string& s) {
    return {s.begin(), s.end()};
}

}  // namespace

TEST(MyPara, FirstStartSaveAndExit) {
    TempDir dir;
    {
        TMyPara p(dir.path());
        EXPECT_FALSE(p.loadError());
        EXPECT_TRUE(p.GetBool("playsound", true));
        EXPECT_EQ(p.GetPara("txdm", "5"), "5");
        EXPECT_FALSE(dir.exists("Run.db"));
        p.Setbool("playsound", false);
        p.SetPara("txdm", "7");
        p.Save();
        EXPECT_TRUE(dir.exists("Run.db"));
        EXPECT_TRUE(dir.exists("soft.dll"));
        EXPECT_EQ(dir.read("Run.db"), "[config]\r\nplaysound=0\r\ntxdm=7\r\n");
    }
    EXPECT_FALSE(dir.exists("Run.db")) << "only the encrypted file remains between runs";
    TMyPara again(dir.path());
    EXPECT_FALSE(again.GetBool("playsound", true));
    EXPECT_EQ(again.GetInt("txdm", 5), 7);
    EXPECT_EQ(dir.read("Run.db"), "[config]\r\nplaysound=0\r\ntxdm=7\r\n") << "decrypted byte for byte";
}

TEST(MyPara, EncryptedSizeAndRoundTrip) {
    for (std::size_t n : {0u, 1u, 15u, 16u, 17u, 32u, 33u}) {
        std::string plain(n, 'a');
        for (std::size_t i = 0; i < n; ++i) plain[i] = static_cast<char>('a' + i % 26);
        auto enc = TMyPara::Encrypt(bytes(plain), "wq7rzp");
        EXPECT_EQ(enc.size(), 8 + (n + 15) / 16 * 16) << n;
        EXPECT_EQ(enc[0], n);
        EXPECT_EQ(TMyPara::Decrypt(enc, "wq7rzp"), bytes(plain)) << n;
    }
    EXPECT_EQ(TMyPara::Encrypt(bytes(std::string(16, 'x')), "wq7rzp").size(), 24u);
    EXPECT_EQ(TMyPara::Encrypt(bytes(std::string(17, 'x')), "wq7rzp").size(), 40u);
}

TEST(MyPara, KeyUsesOneByteOfUtf16PerCharacter) {
    // Six characters take six bytes of the UTF-16LE form: "w\0q\0" "7\0".
    const auto plain = bytes("[config]\r\nplaysound=1\r\n");
    const auto a = TMyPara::Encrypt(plain, "wq7rzp");
    EXPECT_EQ(a, TMyPara::Encrypt(plain, "wq7abc"));
    EXPECT_NE(a, TMyPara::Encrypt(plain, "wq8rzp"));
    EXPECT_NE(a, TMyPara::Encrypt(plain, "wq7"));
}

TEST(MyPara, ReadingRules) {
    TempDir dir;
    dir.write("Run.db", "; mine\r\n[other]\r\nplaysound=1\r\n[Config]\r\nPlaySound = 0\r\nTxDm=x\r\na=b=c\r\n");
    TMyPara p(dir.path());
    EXPECT_FALSE(p.GetBool("playsound", true)) << "keys match without regard to case";
    EXPECT_EQ(p.GetInt("txdm", 5), 5) << "not an integer: the default";
    EXPECT_EQ(p.GetPara("a", ""), "b=c");
    EXPECT_EQ(p.GetPara("missing", "dflt"), "dflt");

    p.SetPara("a", "1");
    p.SetPara("a", "2");
    EXPECT_EQ(std::count_if(p.lines().begin(), p.lines().end(), [](auto& l) { return l[0] == 'a'; }), 1);
    EXPECT_EQ(p.GetPara("a", ""), "2");
    p.Save();
    EXPECT_EQ(dir.read("Run.db"), "; mine\r\n[other]\r\nplaysound=1\r\n[Config]\r\nPlaySound=0\r\nTxDm=x\r\na=2\r\n")
        << "entries replaced in place, other sections kept";
}

TEST(IniFile, NewSectionAndKeysAreAppended) {
    TempDir dir;
    cf::IniFile ini(dir / "x.ini");
    ini.WriteString("config", "k1", "v1");
    dir.write("x.ini", dir.read("x.ini") + "\r\n[tail]\r\nz=1\r\n");
    ini.WriteString("config", "k2", "v2");
    ini.WriteString("new", "n", "1");
    EXPECT_EQ(dir.read("x.ini"), "[config]\r\nk1=v1\r\nk2=v2\r\n\r\n[tail]\r\nz=1\r\n\r\n[new]\r\nn=1\r\n");
    EXPECT_EQ(ini.ReadString("TAIL", "Z", "?"), "1");
}

TEST(MyPara, DamagedFileStartsWithDefaultsAndIsKept) {
    for (const std::string& damaged : {std::string(8 + 15, '\x01'), std::string(5, '\x01'),
                                       std::string("\xff\x00\x00\x00\x00\x00\x00\x00", 8) + std::string(16, 'a')}) {
        TempDir dir;
        dir.write("soft.dll", damaged);
        {
            TMyPara p(dir.path());
            ASSERT_TRUE(p.loadError());
            EXPECT_EQ(*p.loadError(), "Invalid buffer size for decryption");
            EXPECT_TRUE(p.GetBool("playsound", true));
        }
        EXPECT_EQ(dir.read("soft.dll"), damaged);

        std::ostringstream out, err;
        EXPECT_EQ(cf::cli::runCli({"--dir", dir.path().string(), "settings", "set", "playsound", "0"}, out, err), 1);
        EXPECT_NE(err.str().find("Invalid buffer size for decryption"), std::string::npos);
        EXPECT_EQ(dir.read("soft.dll"), damaged) << "the CLI never writes over a file it could not read";
    }
}

TEST(MyPara, UnreadableFileIsNotWrittenOver) {
    TempDir dir;
    std::filesystem::create_directory(dir / "soft.dll");  // exists, cannot be read as a file
    std::ofstream(dir / "soft.dll" / "keep") << "x";
    TMyPara p(dir.path());
    ASSERT_TRUE(p.loadError());
    EXPECT_NE(p.loadError()->find("Stream read error"), std::string::npos);
    p.Setbool("playsound", false);
    EXPECT_THROW(p.Save(), cf::StreamError);
    EXPECT_TRUE(dir.exists("soft.dll/keep"));
}

TEST(MyPara, DamagedFileIsReplacedBySave) {
    TempDir dir;
    dir.write("soft.dll", std::string(8 + 15, '\x01'));
    {
        TMyPara p(dir.path());
        ASSERT_TRUE(p.loadError());
        p.Setbool("playsound", false);
        p.Save();
    }
    TMyPara again(dir.path());
    EXPECT_FALSE(again.loadError());
    EXPECT_FALSE(again.GetBool("playsound", true));
}

TEST(SettingsCli, SetGetList) {
    TempDir dir;
    auto run = [&](std::vector<std::string> args, std::string* out = nullptr) {
        std::ostringstream o, e;
        args.insert(args.begin(), {"--dir", dir.path().string()});
        int code = cf::cli::runCli(args, o, e);
        if (out) *out = o.str();
        return code;
    };
    std::string out;
    EXPECT_EQ(run({"settings", "get", "txdm", "5"}, &out), 0);
    EXPECT_EQ(out, "5\n");
    EXPECT_EQ(run({"settings", "set", "txdm", "9"}), 0);
    EXPECT_EQ(run({"settings", "set", "closehour", "23"}), 0);
    EXPECT_FALSE(dir.exists("Run.db"));
    EXPECT_TRUE(dir.exists("soft.dll"));
    EXPECT_EQ(run({"settings", "get", "TXDM"}, &out), 0);
    EXPECT_EQ(out, "9\n");
    EXPECT_EQ(run({"settings", "list"}, &out), 0);
    EXPECT_EQ(out, "txdm=9\nclosehour=23\n");
    EXPECT_EQ(run({"settings", "set", "onlykey"}), 2);
    EXPECT_EQ(run({"settings"}), 2);
}
