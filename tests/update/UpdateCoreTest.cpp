// The update rules apart from HTTP: entry names, the safe extraction, the
// taking of a download, the updater's version, and a run over a fake GET.

#include "TempDir.h"
#include "update/TestSigner.h"
#include "update/ArchiveExtract.h"
#include "update/Crc32.h"
#include "update/UpdateFlow.h"
#include "update/UpdaterVersion.h"
#include "update/ZipMaker.h"
#include "webapi/ParamCipher.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <random>

using namespace cf::update;
using cf::test::listTree;
using cf::test::TempDir;
using cf::test::ZipEntry;
namespace fs = std::filesystem;

namespace {

// Bytes that do not compress.
std::string bytesOf(std::size_t n, unsigned seed = 1) {
    // A fixed seed makes the same n and seed give the same bytes every time, so a test can rebuild
    // the expected content instead of storing it; masking each draw to its low byte gives values 0
    // to 255.
    std::mt19937 gen(seed);
    std::string s(n, '\0');
    for (char& c : s) c = char(gen() & 0xFF);
    return s;
}

}  // namespace

// Each case pairs a raw entry name with the slash-joined parts entryPath must give, or nullptr
// when it must refuse. Backslashes count as separators, "." and empty segments drop out, and a
// trailing slash marks a folder. The refused cases climb above the root, begin with a slash or
// backslash, carry a colon, or leave no part at all.
TEST(EntryPath, NamesThatStayInsideAndNamesThatDoNot) {
    const struct {
        const char* name;
        const char* path;  // nullptr: refused
        bool folder;
    } cases[] = {
        {"a.txt", "a.txt", false},
        {"sub/a.txt", "sub/a.txt", false},
        {"sub\\a.txt", "sub/a.txt", false},
        {"./sub//a.txt", "sub/a.txt", false},
        {"sub/", "sub", true},
        {"../x", nullptr, false},
        {"sub/../../x", nullptr, false},
        {"sub/..", nullptr, false},
        {"..\\x", nullptr, false},
        {"/etc/x", nullptr, false},
        {"\\x", nullptr, false},
        {"//host/share/x", nullptr, false},
        {"C:/x", nullptr, false},
        {"C:x", nullptr, false},
        {"a:b", nullptr, false},
        {"", nullptr, false},
        {"./", nullptr, false},
    };
    for (const auto& c : cases) {
        const auto p = entryPath(c.name);
        if (!c.path) {
            EXPECT_FALSE(p) << c.name;
            continue;
        }
        ASSERT_TRUE(p) << c.name;
        std::string joined;
        // Joining the parts with "/" lets one expected string check both the splitting and the
        // normalising; e.g. "./sub//a.txt" must give the parts "sub" and "a.txt", joined as
        // "sub/a.txt".
        for (const auto& part : p->parts) joined += (joined.empty() ? "" : "/") + part;
        EXPECT_EQ(joined, c.path) << c.name;
        EXPECT_EQ(p->folder, c.folder) << c.name;
    }
}

// Each test gets a fresh TempDir with prog and a sentinel outside.txt. Archives are written into
// root as in.zip, which rootTree leaves out, so any other change under root shows when trees are
// compared before and after an extraction.
class Extract : public ::testing::Test {
protected:
    // The program directory lies inside root; nothing else of root may change.
    void SetUp() override {
        fs::create_directories(prog());
        root.write("outside.txt", "keep");
    }
    fs::path prog() const { return root / "prog"; }
    // Every call overwrites the same in.zip, so the archives a test builds are used one at a time.
    fs::path zip(const std::vector<ZipEntry>& entries) {
        const fs::path z = root / "in.zip";
        cf::test::writeZip(z, entries);
        return z;
    }
    std::vector<std::string> rootTree() const {
        auto t = listTree(root.path());
        t.erase(std::remove(t.begin(), t.end(), "in.zip"), t.end());
        return t;
    }
    TempDir root;
};

// Four entries are files and one is a folder, so r.files must hold 4. deep/er has no folder entry
// and must still be created, and the existing old.txt must be replaced. Modes are Unix st_mode
// values: 0100755 is a regular file with execute bits, 0100644 one without.
TEST_F(Extract, WritesFilesAndFoldersKeepingModesAndReplacing) {
    std::ofstream(prog() / "old.txt") << "old";
    const auto z = zip({{"chengfeng-updater", "#!/bin/sh\n", 0100755},
                        {"docs/", "", std::nullopt, true},
                        {"docs/readme.txt", "read me", 0100644},
                        {"deep/er/file.bin", bytesOf(100000)},
                        {"old.txt", "new"}});
    const ExtractResult r = extractArchive(z, prog());
    ASSERT_TRUE(r.ok) << r.error;
    EXPECT_EQ(r.files.size(), 4u);
    auto read = [this](const std::string& rel) {
        std::ifstream in(prog() / rel, std::ios::binary);
        return std::string((std::istreambuf_iterator<char>(in)), {});
    };
    EXPECT_EQ(read("docs/readme.txt"), "read me");
    // The random bytes hardly compress, so this entry makes the extraction move a large amount of
    // data.
    EXPECT_EQ(read("deep/er/file.bin"), bytesOf(100000));
    EXPECT_EQ(read("old.txt"), "new");
#ifndef _WIN32
    // Windows files have no execute bit to keep.
    const auto perms = fs::status(prog() / "chengfeng-updater").permissions();
    EXPECT_NE(perms & fs::perms::owner_exec, fs::perms::none);
    EXPECT_EQ(fs::status(prog() / "docs/readme.txt").permissions() & fs::perms::owner_exec, fs::perms::none);
#endif
    // No temporary file is left.
    for (const auto& p : listTree(prog())) EXPECT_EQ(p.find(".extract-"), std::string::npos) << p;
}

// Each archive puts a good file and a folder before one bad entry. The whole archive must be
// refused with a reason naming the bad entry, and nothing under root may change. So extraction has
// to check every entry before it writes any of them.
TEST_F(Extract, RefusesTheWholeArchiveBeforeWritingAnything) {
    const fs::path outside = root / "evil.txt";
    fs::create_directories(root / "elsewhere");
    // Windows builds of the standard library make no links.
    std::error_code noLinks;
    // linkdir points to root/elsewhere, so an entry under it would land outside prog. Where the
    // link cannot be made, the error code is set and the linkdir case is skipped below.
    fs::create_directory_symlink(root / "elsewhere", prog() / "linkdir", noLinks);
    // A plain file here means "plainfile/x" would need a folder where a file already stands.
    std::ofstream(prog() / "plainfile") << "x";
    // 0120777 and 0010644 carry the st_mode type bits of a symbolic link and of a FIFO.
    // "./good.txt" normalises to the good.txt written earlier in the same archive, and
    // "good.txt/inner" needs that file to be a folder.
    const struct {
        const char* why;  // part of the reason given
        ZipEntry bad;
    } cases[] = {
        {"climbs out", {"../evil.txt", "bad"}},
        {"climbs out", {"sub/../../evil.txt", "bad"}},
        {"absolute path", {outside.string(), "bad"}},
        {"is a symbolic link", {"link", "/etc/passwd", 0120777}},
        {"not a file or a folder", {"fifo", "", 0010644}},
        {"pass through the symbolic link \"linkdir\"", {"linkdir/evil.txt", "bad"}},
        {"needs a folder where \"plainfile\"", {"plainfile/x", "bad"}},
        {"second time", {"./good.txt", "again"}},
        {"lies under \"good.txt\"", {"good.txt/inner", "bad"}},
    };
    const auto before = rootTree();
    for (const auto& c : cases) {
        if (noLinks && std::string(c.bad.name).rfind("linkdir/", 0) == 0) continue;
        // A good entry first: it must not be written either.
        const auto z = zip({{"good.txt", "good"}, {"sub/", "", std::nullopt, true}, c.bad});
        const ExtractResult r = extractArchive(z, prog());
        EXPECT_FALSE(r.ok) << c.why;
        EXPECT_NE(r.error.find("refused"), std::string::npos) << r.error;
        EXPECT_NE(r.error.find(c.why), std::string::npos) << r.error;
        // The tree must match the one taken before the first case, so no case may leave anything
        // behind.
        EXPECT_EQ(rootTree(), before) << c.why;
    }
    // Neither the escaping path nor the folder behind the link may have received a file.
    EXPECT_FALSE(fs::exists(outside));
    EXPECT_TRUE(fs::is_empty(root / "elsewhere"));
}

// Two 600-byte entries, 1200 bytes in all, exceed maxTotalBytes 1000, although each entry alone
// would fit. Resetting small to its defaults keeps the byte limit from also failing the
// entry-count case, where three entries exceed maxEntries 2.
TEST_F(Extract, LimitsAndDamagedArchives) {
    const auto before = rootTree();
    ExtractLimits small;
    small.maxTotalBytes = 1000;
    EXPECT_FALSE(extractArchive(zip({{"a", bytesOf(600)}, {"b", bytesOf(600)}}), prog(), small).ok);
    small = {};
    small.maxEntries = 2;
    EXPECT_FALSE(extractArchive(zip({{"a", "1"}, {"b", "2"}, {"c", "3"}}), prog(), small).ok);
    // 20000 random bytes under the archive name are not a zip, so opening fails. rootTree ignores
    // in.zip, so the comparison shows that none of the three calls wrote anything.
    root.write("in.zip", bytesOf(20000));
    const ExtractResult r = extractArchive(root / "in.zip", prog());
    EXPECT_FALSE(r.ok);
    EXPECT_NE(r.error.find("cannot open"), std::string::npos) << r.error;
    EXPECT_EQ(rootTree(), before);
}

TEST(TakeDownload, KeepsOnlyALargeEnoughSignedDownloadWithItsCrc) {
    const cf::test::TestSigner publisher;
    const cf::test::TestSigner stranger(99);
    const std::string big = bytesOf(kMinDownloadBytes + 1);
    const std::uint32_t crc = crc32Of(big);
    // The same CRC read as a signed 32-bit number: a CRC above 2^31 - 1 becomes negative, and
    // takeDownload must accept that form too.
    const std::string sCrc = std::to_string(static_cast<std::int32_t>(crc));
    const std::string good = publisher.sign(big);
    std::string flipped = good;
    // Flipping one bit keeps the length, so the result must be BadSignature rather than
    // NoSignature.
    flipped[10] ^= 1;
    const struct {
        const char* what;
        std::string bytes;
        Offer offer;
        std::optional<std::string> signature;
        Taken taken;
        bool earlierKept;  // an earlier update.zip stays
    } cases[] = {
        {"right crc", big, {"", std::to_string(crc), true}, good, Taken::Kept, false},
        {"signed crc", big, {"", sCrc, true}, good, Taken::Kept, false},
        {"no crc: the signature alone", big, {"", "", false}, good, Taken::Kept, false},
        {"exactly 8192 bytes",
         bytesOf(kMinDownloadBytes),
         {"", std::to_string(crc32Of(bytesOf(8192))), true},
         publisher.sign(bytesOf(kMinDownloadBytes)),
         Taken::TooSmall,
         true},
        {"wrong crc", big, {"", std::to_string(crc ^ 1), true}, good, Taken::CrcMismatch, false},
        {"crc not an integer", big, {"", "12ab", true}, good, Taken::CrcNotInteger, false},
        {"no signature", big, {"", std::to_string(crc), true}, std::nullopt, Taken::NoSignature, false},
        {"signature cut short", big, {"", std::to_string(crc), true}, good.substr(0, 63), Taken::NoSignature, false},
        {"signature too long", big, {"", std::to_string(crc), true}, good + "x", Taken::NoSignature, false},
        {"one bit of the signature", big, {"", std::to_string(crc), true}, flipped, Taken::BadSignature, false},
        {"another key's signature", big, {"", std::to_string(crc), true}, stranger.sign(big), Taken::BadSignature,
         false},
        {"signature of other bytes", big, {"", std::to_string(crc), true}, publisher.sign(big + "x"),
         Taken::BadSignature, false},
    };
    for (const auto& c : cases) {
        TempDir dir;
        dir.write("update.zip", "earlier");
        // All three refusal outcomes are spread over the cases, so the expected state of
        // update.zip depends on c.taken and c.earlierKept.
        EXPECT_EQ(takeDownload(dir.path(), kUpdateZip, c.bytes, c.offer, c.signature, publisher.publicKey()), c.taken)
            << c.what;
        if (c.taken == Taken::Kept)
            EXPECT_EQ(dir.read("update.zip"), c.bytes) << c.what;
        else if (c.earlierKept)
            EXPECT_EQ(dir.read("update.zip"), "earlier") << c.what;
        else
            EXPECT_FALSE(dir.exists("update.zip")) << c.what;
    }
}

// Builds lower-case hex of the key bytes, high nibble first. parsePublicKey must accept it in
// either case and refuse empty text, one digit too few or too many, a non-hex digit, and 63 digits
// padded to full length with a space.
TEST(Signature, PublicKeyText) {
    const cf::test::TestSigner publisher;
    std::string hex;
    for (std::uint8_t b : publisher.publicKey()) {
        const char* digits = "0123456789abcdef";
        hex += digits[b >> 4];
        hex += digits[b & 15];
    }
    EXPECT_EQ(parsePublicKey(hex), publisher.publicKey());
    std::string upper = hex;
    for (char& c : upper) c = char(std::toupper(static_cast<unsigned char>(c)));
    EXPECT_EQ(parsePublicKey(upper), publisher.publicKey());
    for (const std::string& bad : {std::string(), hex.substr(1), hex + "0", "g" + hex.substr(1), hex.substr(0, 63) + " "})
        EXPECT_FALSE(parsePublicKey(bad)) << bad;
}

// A symbolic link already at prog/update.zip points to a file outside. takeDownload must replace
// the link itself and leave the target untouched, and writeUpInfo must do the same for upinfo.up.
// 9000 bytes is above the size floor used in the cases above.
TEST(TakeDownload, NeverWritesThroughALink) {
    TempDir root;
    fs::create_directories(root / "prog");
    root.write("target.zip", "outside");
    std::error_code noLinks;
    fs::create_symlink(root / "target.zip", root / "prog" / "update.zip", noLinks);
    if (noLinks) GTEST_SKIP() << "no symbolic links here: " << noLinks.message();
    const std::string big = bytesOf(9000);
    const cf::test::TestSigner publisher;
    EXPECT_EQ(takeDownload(root / "prog", kUpdateZip, big, {"", std::to_string(crc32Of(big)), true},
                           publisher.sign(big), publisher.publicKey()),
              Taken::Kept);
    EXPECT_FALSE(fs::is_symlink(root / "prog" / "update.zip"));
    EXPECT_EQ(root.read("target.zip"), "outside");

    // Links are known to work here, since the test would have been skipped above otherwise.
    fs::create_symlink(root / "target.zip", root / "prog" / "upinfo.up");
    ASSERT_TRUE(writeUpInfo(root / "prog", "chengfeng"));
    EXPECT_EQ(root.read("target.zip"), "outside");
    EXPECT_FALSE(fs::is_symlink(root / "prog" / "upinfo.up"));
}

TEST(UpdaterVersion, ReadsTheFixedFileInfo) {
    // info places, after at random bytes, four little-endian words: the marker 0xFEEF04BD,
    // 0x00010000, the high version word ms and a zero low word. fileVersionOf prints the upper and
    // lower halves of ms, e.g. 0x00010002 gives "1.2". The marker is found at offsets 64, 128 and
    // 256, but not at 66.
    auto info = [](std::uint32_t ms, std::size_t at) {
        std::string b = bytesOf(at);
        auto put = [&b](std::uint32_t v) {
            for (int i = 0; i < 4; ++i) b += char((v >> (8 * i)) & 0xFF);
        };
        put(0xFEEF04BD);
        put(0x00010000);
        put(ms);
        put(0);
        return b;
    };
    EXPECT_EQ(fileVersionOf(info(0x00010002, 64)), "1.2");
    EXPECT_EQ(fileVersionOf(info(0x000A0000, 128)), "10.0");
    EXPECT_EQ(fileVersionOf(info(0x00010002, 66)), "0");  // not on a 4-byte boundary
    // With no marker in the data the result is "0", the same value a missing file or a folder
    // gives below.
    EXPECT_EQ(fileVersionOf(bytesOf(4096)), "0");
    TempDir dir;
    EXPECT_EQ(updaterVersion(dir / "missing"), "0");
    dir.write("upd", info(0x00020003, 256));
    EXPECT_EQ(updaterVersion(dir / "upd"), "2.3");
    EXPECT_EQ(updaterVersion(dir.path()), "0");  // a folder
}

// Only a bare name is accepted; empty text, "." and "..", any slash or backslash, and a drive
// prefix are refused.
TEST(PlainFileName, OnlyANameInTheProgramDirectory) {
    EXPECT_EQ(plainFileName("update.exe"), "update.exe");
    for (const char* bad : {"", ".", "..", "../x", "a/b", "a\\b", "C:x", "/usr/bin/x"})
        EXPECT_FALSE(plainFileName(bad)) << bad;
}

namespace {

// GET answers by address; the parameter strings of the UpDate requests are
// decrypted and kept.
class FakeHttp : public IHttpGet {
public:
    // Each URL is recorded, then answered as a capped download would be: an answer longer than
    // maxBytes counts as a failed GET, which lets a test offer more than the caller allows.
    std::optional<std::string> get(const std::string& url, std::uint64_t maxBytes) override {
        requested.push_back(url);
        const auto answer = lookUp(url);
        if (answer && answer->size() > maxBytes) return std::nullopt;
        return answer;
    }
    // API requests carry their parameter string encrypted after Rp=. It is decrypted with key,
    // recorded in asked and looked up in answers, and the reply JSON is encoded back with the same
    // key. Any other URL is served from files, and an unknown URL gives nullopt like a failed GET.
    std::optional<std::string> lookUp(const std::string& url) {
        const std::string prefix = "http://api/api/SoftApi/UpDate?Rp=";
        if (url.rfind(prefix, 0) == 0) {
            const std::string params = cf::webapi::decryptReply(url.substr(prefix.size()), key);
            asked.push_back(params);
            const auto it = answers.find(params);
            if (it == answers.end()) return std::nullopt;
            return cf::webapi::encodeReply(it->second, key);
        }
        const auto it = files.find(url);
        if (it == files.end()) return std::nullopt;
        return it->second;
    }
    std::string key = "testkey1";
    std::map<std::string, std::string> answers;  // parameter string -> reply JSON
    std::map<std::string, std::string> files;
    std::vector<std::string> asked;
    std::vector<std::string> requested;
};

// A reply with code 1, the download address in data, and the unsigned decimal CRC of bytes as
// text.
std::string offerJson(const std::string& url, const std::string& bytes) {
    return R"({"code":1,"data":")" + url + R"(","crc":")" + std::to_string(crc32Of(bytes)) + R"("})";
}

}  // namespace

// The two queries must come in order, "5|1.9" first and then "4|0"; the "0" is what updaterVersion
// gives for a missing file, and prog holds no upd yet. Signatures are served at each archive
// address with ".sig" appended.
TEST(RunUpdate, AsksWithTheVersionsAndTakesBothArchives) {
    TempDir root;
    fs::create_directories(root / "prog");
    FakeHttp http;
    const std::string program = bytesOf(20000);
    // 30000 random bytes barely compress, so the updater archive stays above kMinDownloadBytes as
    // takeDownload requires.
    const std::string updater = cf::test::zipBytes(root / "u.zip", {{"upd", bytesOf(30000), 0100755}});
    ASSERT_GT(updater.size(), kMinDownloadBytes);
    http.answers["5|1.9"] = offerJson("http://files/update.zip", program);
    http.answers["4|0"] = offerJson("http://files/up.zip", updater);
    http.files["http://files/update.zip"] = program;
    http.files["http://files/up.zip"] = updater;
    const cf::test::TestSigner publisher;
    http.files["http://files/update.zip.sig"] = publisher.sign(program);
    http.files["http://files/up.zip.sig"] = publisher.sign(updater);
    const UpdateConfig config{root / "prog", "http://api/", http.key, "upd", publisher.publicKey()};

    UpdateReport r = runUpdate(config, http);
    EXPECT_TRUE(r.bupdate) << r.end;
    EXPECT_EQ(http.asked, (std::vector<std::string>{"5|1.9", "4|0"}));
    ASSERT_TRUE(r.extract && r.extract->ok) << r.end;
    // prog ends with update.zip kept as downloaded and upd unpacked from the updater archive.
    EXPECT_EQ(listTree(root / "prog"), (std::vector<std::string>{"upd", "update.zip"}));

    // An updater archive that cannot be used leaves bupdate set; an offer of
    // an address that is not http is no offer.
    http.asked.clear();
    // With only the updater offer refused, r.updater is false while r.bupdate stays true; removing
    // upd and then update.zip makes each later run start from an emptier folder.
    http.answers["4|0"] = offerJson("file:///etc/passwd", updater);
    fs::remove(root / "prog" / "upd");
    r = runUpdate(config, http);
    EXPECT_TRUE(r.bupdate);
    EXPECT_FALSE(r.updater);
    // Now the program offer is refused too, so nothing is downloaded and prog stays empty.
    http.answers["5|1.9"] = offerJson("file:///etc/passwd", program);
    fs::remove(root / "prog" / "update.zip");
    r = runUpdate(config, http);
    EXPECT_FALSE(r.bupdate);
    EXPECT_TRUE(fs::is_empty(root / "prog"));
    // No answer object, or code 0: the run ends there.
    for (const char* reply : {R"({"code":0,"data":"no update"})", R"("just text")"}) {
        http.answers["5|1.9"] = reply;
        r = runUpdate(config, http);
        EXPECT_FALSE(r.bupdate) << reply;
        EXPECT_FALSE(r.program) << reply;
    }
}

// Without a publisher key in the config, runUpdate stops before any GET, so requested stays empty
// and r.end names the reason.
TEST(RunUpdate, NothingIsAskedWithoutThePublishersKey) {
    TempDir root;
    fs::create_directories(root / "prog");
    FakeHttp http;
    const std::string program = bytesOf(20000);
    http.answers["5|1.9"] = offerJson("http://files/update.zip", program);
    http.files["http://files/update.zip"] = program;
    const UpdateReport r = runUpdate({root / "prog", "http://api/", http.key, "upd", std::nullopt}, http);
    EXPECT_FALSE(r.bupdate);
    EXPECT_TRUE(http.requested.empty());
    EXPECT_NE(r.end.find("no publisher key"), std::string::npos) << r.end;
    EXPECT_TRUE(fs::is_empty(root / "prog"));
}

TEST(RunUpdate, AnUnsignedOrForeignArchiveIsNotTaken) {
    // The peer offers an archive with its own, matching CRC: without the
    // publisher's signature nothing is kept and no updater is asked for.
    TempDir root;
    fs::create_directories(root / "prog");
    const cf::test::TestSigner publisher;
    const cf::test::TestSigner stranger(42);
    const std::string program = bytesOf(20000);
    // The three signatures are missing (no .sig address at all), made by another key, and 200000
    // bytes of junk. prog is shared across iterations, so each run must leave it empty.
    for (const std::optional<std::string>& sig :
         {std::optional<std::string>(), std::optional<std::string>(stranger.sign(program)),
          std::optional<std::string>(std::string(200000, 'x'))}) {
        FakeHttp http;
        http.answers["5|1.9"] = offerJson("http://files/update.zip", program);
        http.answers["4|0"] = offerJson("http://files/up.zip", program);
        http.files["http://files/update.zip"] = program;
        if (sig) http.files["http://files/update.zip.sig"] = *sig;
        const UpdateReport r = runUpdate({root / "prog", "http://api/", http.key, "upd", publisher.publicKey()}, http);
        EXPECT_FALSE(r.bupdate) << r.end;
        // Only the program query is sent, so the updater offer in answers is never used.
        EXPECT_EQ(http.asked, std::vector<std::string>{"5|1.9"});
        EXPECT_TRUE(fs::is_empty(root / "prog"));
    }
}

// Each updater archive carries upd and one name from the program's own data set: some exist in
// prog, some do not, one differs only in letter case ("SOFT.DLL") and one has a trailing dot and
// space. Each time the whole extraction must be refused, upd not written, and Data.db kept.
// update.zip is removed at the end of each iteration so the next starts alike.
TEST(RunUpdate, TheUpdaterArchiveNeverWritesTheProgramsData) {
    TempDir root;
    fs::create_directories(root / "prog");
    root.write("prog/Data.db", "history");
    root.write("prog/soft.dll", "settings");
    const cf::test::TestSigner publisher;
    const std::string program = bytesOf(20000);
    for (const char* name : {"Data.db", "SOFT.DLL", "Run.db", "config.dll", "MsgInfo.dll", "session.json",
                             "chengfeng.lock", "data.db. "}) {
        const std::string updater =
            cf::test::zipBytes(root / "u.zip", {{"upd", bytesOf(30000), 0100755}, {name, "replaced"}});
        FakeHttp http;
        http.answers["5|1.9"] = offerJson("http://files/update.zip", program);
        http.answers["4|0"] = offerJson("http://files/up.zip", updater);
        http.files["http://files/update.zip"] = program;
        http.files["http://files/update.zip.sig"] = publisher.sign(program);
        http.files["http://files/up.zip"] = updater;
        http.files["http://files/up.zip.sig"] = publisher.sign(updater);
        const UpdateReport r = runUpdate({root / "prog", "http://api/", http.key, "upd", publisher.publicKey()}, http);
        EXPECT_TRUE(r.bupdate) << name;
        ASSERT_TRUE(r.extract) << name;
        EXPECT_FALSE(r.extract->ok) << name;
        EXPECT_NE(r.extract->error.find("own data files"), std::string::npos) << r.extract->error;
        EXPECT_EQ(listTree(root / "prog"), (std::vector<std::string>{"Data.db", "soft.dll", "update.zip"})) << name;
        EXPECT_EQ(root.read("prog/Data.db"), "history");
        fs::remove(root / "prog" / "update.zip");
    }
}

TEST(Signature, WhatTheSigningScriptWritesIsVerified) {
    // scripts/sign-update.sh (OpenSSL) makes the key and the signature the
    // client checks with nettle.
    if (std::system("command -v openssl >/dev/null 2>&1") != 0) GTEST_SKIP() << "openssl is not installed";
    const char* data = std::getenv("CF_TEST_DATA");
    ASSERT_NE(data, nullptr);
    // The script is found two levels above the test data folder named by CF_TEST_DATA.
    const fs::path script = fs::path(data).parent_path().parent_path() / "scripts" / "sign-update.sh";
    TempDir dir;
    const std::string archive = bytesOf(20000, 5);
    dir.write("update.zip", archive);
    // Every path is wrapped in single quotes so the shell takes paths with spaces as single
    // arguments.
    const std::string keygen = "'" + script.string() + "' keygen '" + (dir / "k.pem").string() + "' > '" +
                               (dir / "pub.txt").string() + "'";
    ASSERT_EQ(std::system(keygen.c_str()), 0);
    const std::string sign = "'" + script.string() + "' sign '" + (dir / "k.pem").string() + "' '" +
                             (dir / "update.zip").string() + "' > /dev/null";
    ASSERT_EQ(std::system(sign.c_str()), 0);
    std::string hex = dir.read("pub.txt");
    while (!hex.empty() && (hex.back() == '\n' || hex.back() == '\r')) hex.pop_back();
    const auto key = parsePublicKey(hex);
    ASSERT_TRUE(key) << hex;
    const std::string sig = dir.read("update.zip.sig");
    EXPECT_TRUE(verifySignature(*key, archive, sig));
    EXPECT_FALSE(verifySignature(*key, archive + "x", sig));
    EXPECT_EQ(fs::status(dir / "k.pem").permissions() & fs::perms::group_all, fs::perms::none);
}
