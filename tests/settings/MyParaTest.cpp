/*
 * Tests of TMyPara, which keeps settings in a plain INI file, Run.db, and an encrypted copy,
 * soft.dll, plus tests of the IniFile reader and writer and of the CLI's "settings" commands. The
 * tests expect loading to decrypt soft.dll into Run.db byte for byte. Save writes both files, and
 * after a save only soft.dll is left once the object is gone. Damaged, empty, unreadable and FIFO
 * files must give a load error or be tolerated without blocking and without being written over,
 * except by an explicit Save.
 */
#include "TempDir.h"
#include "cli/Cli.h"
#include "platform/FileIo.h"
#include "settings/FifoGuard.h"
#include "shell/settings/IniFile.h"
#include "shell/settings/MyPara.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <fstream>
#include <map>
#include <sstream>

#if defined(__unix__)
#include <sys/resource.h>
#endif

using cf::TMyPara;
using cf::test::TempDir;

namespace {

// Copies the characters unchanged into the byte vector that Encrypt and Decrypt take and return.
std::vector<std::uint8_t> bytes(const std::string& s) {
    return {s.begin(), s.end()};
}

// Every file of the directory with its bytes.
std::map<std::string, std::string> snapshot(const TempDir& dir) {
    // Keyed by file name, so two snapshots compare equal regardless of the order the directory is
    // listed in.
    std::map<std::string, std::string> out;
    for (const auto& e : std::filesystem::directory_iterator(dir.path()))
        out[e.path().filename().string()] = dir.read(e.path().filename().string());
    return out;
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
    // Sizes below, at and above one and two 16-byte blocks, plus zero, probe the padding rule.
    for (std::size_t n : {0u, 1u, 15u, 16u, 17u, 32u, 33u}) {
        std::string plain(n, 'a');
        for (std::size_t i = 0; i < n; ++i) plain[i] = static_cast<char>('a' + i % 26);
        auto enc = TMyPara::Encrypt(bytes(plain), "wq7rzp");
        // An 8-byte header plus the text rounded up to whole 16-byte blocks: n=0 gives 8, n=15 and
        // n=16 give 24, n=33 gives 8+48=56.
        EXPECT_EQ(enc.size(), 8 + (n + 15) / 16 * 16) << n;
        // The first header byte holds the plain length; every n here is below 256, so it fits in
        // that byte.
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
    // Only the first three characters count, so "wq7abc" gives the same bytes, while a changed
    // third character or the three-character key "wq7" gives different ones.
    EXPECT_EQ(a, TMyPara::Encrypt(plain, "wq7abc"));
    EXPECT_NE(a, TMyPara::Encrypt(plain, "wq8rzp"));
    EXPECT_NE(a, TMyPara::Encrypt(plain, "wq7"));
}

TEST(MyPara, ReadingRules) {
    TempDir dir;
    // The [other] section's playsound is ignored; section names and keys match case-insensitively,
    // and spaces around '=' are dropped when read.
    dir.write("Run.db", "; mine\r\n[other]\r\nplaysound=1\r\n[Config]\r\nPlaySound = 0\r\nTxDm=x\r\na=b=c\r\n");
    TMyPara p(dir.path());
    EXPECT_FALSE(p.GetBool("playsound", true)) << "keys match without regard to case";
    EXPECT_EQ(p.GetInt("txdm", 5), 5) << "not an integer: the default";
    // A value is split at its first '=' only, so "a=b=c" reads as "b=c".
    EXPECT_EQ(p.GetPara("a", ""), "b=c");
    EXPECT_EQ(p.GetPara("missing", "dflt"), "dflt");

    p.SetPara("a", "1");
    p.SetPara("a", "2");
    // Setting an existing key twice leaves a single line for it rather than appending a second.
    EXPECT_EQ(std::count_if(p.lines().begin(), p.lines().end(), [](auto& l) { return l[0] == 'a'; }), 1);
    EXPECT_EQ(p.GetPara("a", ""), "2");
    p.Save();
    // The comment line and [other] stay; "PlaySound = 0" is rewritten without spaces but keeps its
    // original key case.
    EXPECT_EQ(dir.read("Run.db"), "; mine\r\n[other]\r\nplaysound=1\r\n[Config]\r\nPlaySound=0\r\nTxDm=x\r\na=2\r\n")
        << "entries replaced in place, other sections kept";
}

TEST(IniFile, NewSectionAndKeysAreAppended) {
    TempDir dir;
    cf::IniFile ini(dir / "x.ini");
    ini.WriteString("config", "k1", "v1");
    // An outside edit between writes survives, so each write works on the file as it currently
    // stands.
    dir.write("x.ini", dir.read("x.ini") + "\r\n[tail]\r\nz=1\r\n");
    ini.WriteString("config", "k2", "v2");
    ini.WriteString("new", "n", "1");
    // k2 goes after the section's last entry, before the blank line; a new section is appended
    // after a blank line.
    EXPECT_EQ(dir.read("x.ini"), "[config]\r\nk1=v1\r\nk2=v2\r\n\r\n[tail]\r\nz=1\r\n\r\n[new]\r\nn=1\r\n");
    EXPECT_EQ(ini.ReadString("TAIL", "Z", "?"), "1");
}

TEST(IniFile, OneWriteOfManyEntries) {
    // Existing keys are replaced where they stand (the first of a repeated
    // key), new ones follow the section's last entry in order, a key given
    // twice ends with its last value.
    TempDir dir;
    dir.write("x.ini", "[Config]\r\nk1=v\r\nK2=w\r\nk2=dup\r\n\r\n[tail]\r\nk1=t\r\n");
    cf::IniFile ini(dir / "x.ini");
    ini.WriteStrings("config", {{"n1", "a"}, {"k2", "b"}, {"N1", "c"}, {"n2", "d"}, {"K1", "e"}});
    // K2=w is the first match for k2 and takes both the new value and the caller's case, while the
    // later k2=dup stays; K1 replaces k1=v the same way, and n1 then N1 leave one line, N1=c.
    EXPECT_EQ(dir.read("x.ini"), "[Config]\r\nK1=e\r\nk2=b\r\nk2=dup\r\nN1=c\r\nn2=d\r\n\r\n[tail]\r\nk1=t\r\n");
    ini.WriteStrings("fresh", {{"a", "1"}, {"b", "2"}, {"A", "3"}});
    // "a" and then "A" collapse into one entry at a's position, holding the last value.
    EXPECT_EQ(ini.ReadSectionValues("fresh"), (std::vector<std::string>{"A=3", "b=2"}));
}

TEST(MyPara, DamagedFileStartsWithDefaultsAndKeepsBothFiles) {
    // The plain file may hold the user's last readable settings: it stays as
    // long as the encrypted file has not been read or written.
    const std::string plain = "[config]\r\ntxdm=7\r\n";
    // 23 bytes is no header plus whole blocks, 5 bytes is shorter than the header, and the third
    // has a length byte of 255 with only 16 bytes after the header; all three give the same error.
    for (const std::string& damaged : {std::string(8 + 15, '\x01'), std::string(5, '\x01'),
                                       std::string("\xff\x00\x00\x00\x00\x00\x00\x00", 8) + std::string(16, 'a')}) {
        TempDir dir;
        dir.write("soft.dll", damaged);
        dir.write("Run.db", plain);
        {
            TMyPara p(dir.path());
            ASSERT_TRUE(p.loadError());
            EXPECT_EQ(*p.loadError(), "soft.dll: Invalid buffer size for decryption");
            EXPECT_TRUE(p.GetBool("playsound", true));
            EXPECT_EQ(p.GetInt("txdm", 5), 5);
        }
        EXPECT_EQ(dir.read("soft.dll"), damaged);
        EXPECT_EQ(dir.read("Run.db"), plain) << "the client's exit keeps the plain file";

        // Both get and set must fail with exit code 1, name the file and leave both files as they
        // were.
        for (const char* verb : {"get", "set"}) {
            std::ostringstream out, err;
            std::vector<std::string> args = {"--dir", dir.path().string(), "settings", verb, "playsound"};
            if (std::string(verb) == "set") args.push_back("0");
            EXPECT_EQ(cf::cli::runCli(args, out, err), 1) << verb;
            EXPECT_NE(err.str().find("soft.dll: Invalid buffer size for decryption"), std::string::npos) << err.str();
            EXPECT_EQ(dir.read("soft.dll"), damaged) << "the CLI never writes over a file it could not read";
            EXPECT_EQ(dir.read("Run.db"), plain) << verb;
        }
    }
}

// An empty soft.dll is not a load error; Run.db is read instead.
TEST(MyPara, EmptyEncryptedFileLeavesThePlainSettingsInUse) {
    TempDir dir;
    dir.write("soft.dll", "");
    dir.write("Run.db", "[config]\r\ntxdm=7\r\n");
    {
        TMyPara p(dir.path());
        EXPECT_FALSE(p.loadError());
        EXPECT_EQ(p.GetInt("txdm", 5), 7);
    }
    EXPECT_EQ(dir.read("Run.db"), "[config]\r\ntxdm=7\r\n") << "an empty soft.dll is no copy of the settings";
    {
        TMyPara p(dir.path());
        p.SetPara("txcs", "3");
        p.Save();
    }
    EXPECT_FALSE(dir.exists("Run.db")) << "once saved, the encrypted copy holds everything";
    // ReadOnly access still decrypts soft.dll, so values from both runs are visible.
    TMyPara again(dir.path(), TMyPara::Access::ReadOnly);
    EXPECT_EQ(again.GetInt("txdm", 5), 7);
    EXPECT_EQ(again.GetInt("txcs", 10), 3);
}

TEST(MyPara, UnreadableFileIsNotWrittenOver) {
    TempDir dir;
    // A directory where the file should be makes reading fail with a stream error rather than a
    // decryption error.
    std::filesystem::create_directory(dir / "soft.dll");  // exists, cannot be read as a file
    std::ofstream(dir / "soft.dll" / "keep") << "x";
    TMyPara p(dir.path());
    ASSERT_TRUE(p.loadError());
    EXPECT_NE(p.loadError()->find("Stream read error"), std::string::npos);
    p.Setbool("playsound", false);
    // After such a failure Save throws instead of replacing the directory.
    EXPECT_THROW(p.Save(), cf::StreamError);
    EXPECT_TRUE(dir.exists("soft.dll/keep"));
}

// A file that could not be decrypted is overwritten when Save is called explicitly, unlike in the
// CLI case above.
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
        // Every call gets "--dir" first, so all of them work on the same directory.
        args.insert(args.begin(), {"--dir", dir.path().string()});
        int code = cf::cli::runCli(args, o, e);
        if (out) *out = o.str();
        return code;
    };
    std::string out;
    // With the key unset, get prints the default given as its fourth argument.
    EXPECT_EQ(run({"settings", "get", "txdm", "5"}, &out), 0);
    EXPECT_EQ(out, "5\n");
    EXPECT_EQ(run({"settings", "set", "txdm", "9"}), 0);
    EXPECT_EQ(run({"settings", "set", "closehour", "23"}), 0);
    EXPECT_FALSE(dir.exists("Run.db"));
    EXPECT_TRUE(dir.exists("soft.dll"));
    EXPECT_EQ(run({"settings", "get", "TXDM"}, &out), 0);
    EXPECT_EQ(out, "9\n");
    EXPECT_EQ(run({"settings", "list"}, &out), 0);
    // list prints entries in the order they were first set, not sorted.
    EXPECT_EQ(out, "txdm=9\nclosehour=23\n");
    // A set without a value, or "settings" alone, is a usage error with code 2.
    EXPECT_EQ(run({"settings", "set", "onlykey"}), 2);
    EXPECT_EQ(run({"settings"}), 2);
}

#if defined(__unix__)
TEST(SettingsCli, ReadingWritesNothing) {
    TempDir dir;
    {
        TMyPara p(dir.path());
        p.SetPara("txdm", "9");
        p.Save();
    }
    const auto before = snapshot(dir);
    ASSERT_EQ(before.count("soft.dll"), 1u);

    // Nothing may be written: a read-only directory, and, for root who may
    // write there anyway, a file size limit of 0.
    namespace fs = std::filesystem;
    // Owner read and execute only: files can be read but none created or removed.
    fs::permissions(dir.path(), fs::perms::owner_read | fs::perms::owner_exec);
    rlimit old{};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &old), 0);
    // With SIGXFSZ ignored, a write past the limit fails with an error instead of killing the test
    // process.
    auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit none = old;
    // A file size limit of 0 also stops root, whom the directory permissions do not stop.
    none.rlim_cur = 0;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &none), 0);
    std::ostringstream get, list, err;
    const int getCode = cf::cli::runCli({"--dir", dir.path().string(), "settings", "get", "txdm", "5"}, get, err);
    const int listCode = cf::cli::runCli({"--dir", dir.path().string(), "settings", "list"}, list, err);
    bool saveRefused = false;
    {
        TMyPara p(dir.path(), TMyPara::Access::ReadOnly);
        p.SetPara("txdm", "1");
        try {
            p.Save();
        } catch (const std::logic_error&) {
            saveRefused = true;
        }
    }
    ::setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, oldHandler);
    fs::permissions(dir.path(), fs::perms::owner_all);

    EXPECT_EQ(getCode, 0) << err.str();
    EXPECT_EQ(get.str(), "9\n");
    EXPECT_EQ(listCode, 0) << err.str();
    EXPECT_EQ(list.str(), "txdm=9\n");
    EXPECT_TRUE(saveRefused);
    EXPECT_EQ(snapshot(dir), before) << "no file written or removed";
}

TEST(MyPara, SpecialFilesAreRefusedAtOnce) {
    for (const std::string name : {"soft.dll", "Run.db"}) {
        TempDir dir;
        cf::test::FifoGuard fifo(dir / name);
        ASSERT_TRUE(fifo.made());
        // FifoGuard opens the FIFO's writing end after 3 seconds, so a blocking open here shows up
        // as a failed one-second check rather than a hang.
        const auto start = std::chrono::steady_clock::now();
        TMyPara p(dir.path());
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(1)) << name;
        ASSERT_TRUE(p.loadError()) << name;
        EXPECT_NE(p.loadError()->find(name + " (a FIFO, not a regular file)"), std::string::npos) << *p.loadError();
        p.Setbool("playsound", false);
        // The FIFO is refused on Save as well and stays a FIFO.
        EXPECT_THROW(p.Save(), cf::StreamError) << name;
        EXPECT_TRUE(std::filesystem::is_fifo(dir / name));
    }
}
#endif
