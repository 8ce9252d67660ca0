/*
 * Exercises the history store THisManager and its issue key. It covers how offered draws are
 * trimmed, cut to length and kept in rising key order. It pins the exact bytes of Data.db: a
 * length byte, then the issue, then a length byte and the number. It also checks how load, save
 * and delete behave with trailing fragments, interrupted or failed saves, and files that are
 * unreadable, special, oversized or reached through a link. Each test works in its own TempDir; on
 * Unix, symlinks, flock, a FIFO and a file-size limit produce those conditions.
 */
#include "TempDir.h"
#include "history/DemoHistory.h"
#include "history/HisManager.h"
#include "platform/FileIo.h"
#include "settings/FifoGuard.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>

#include <csignal>

#if defined(__unix__)

#include <fcntl.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <unistd.h>
#endif

using cf::THisManager;
using cf::test::TempDir;

namespace {

// Lists issues in getRec order, which is oldest first.
std::vector<std::string> issues(const THisManager& h) {
    std::vector<std::string> out;
    for (int i = 0; i < h.getCount(); ++i) out.emplace_back(h.getRec(i)->issue());
    return out;
}

}  // namespace

// Characters three to eleven are read as a decimal number, so 20190211001 gives 190211001. A
// non-digit in that range, or a string too short to hold it, gives 0.
TEST(IssueKey, TakesCharactersThreeToEleven) {
    EXPECT_EQ(cf::issueKey("20190211001"), 190211001);
    EXPECT_EQ(cf::issueKey("xx190211001"), 190211001);  // the first two do not count
    EXPECT_EQ(cf::issueKey("2019a211001"), 0);
    EXPECT_EQ(cf::issueKey("20"), 0);
    EXPECT_EQ(cf::issueKey(""), 0);
}

TEST(HisManager, OffersAreTrimmedCutAndOrdered) {
    TempDir dir;
    THisManager h(dir.path());
    // Whitespace around both the issue and the number is removed before storing.
    EXPECT_TRUE(h.addHis("  20190211001\r\n", "\t12345 "));
    EXPECT_EQ(h.getRec(0)->issue(), "20190211001");
    EXPECT_EQ(h.getRec(0)->number(), "12345");

    // Three refusals: an equal key, a lower key, and a key of 0.
    EXPECT_FALSE(h.addHis("20190211001", "99999")) << "duplicate";
    EXPECT_FALSE(h.addHis("20190210120", "99999")) << "older issue";
    EXPECT_FALSE(h.addHis("2019021100x", "99999")) << "key 0";

    // The issue is cut to eleven characters and the number to five, so 201902110023 is stored as
    // 20190211002. LastData follows the newest key.
    EXPECT_TRUE(h.addHis("201902110023", "123456"));  // 12 and 6 characters
    EXPECT_EQ(h.getLast()->issue(), "20190211002");
    EXPECT_EQ(h.getLast()->number(), "12345");
    EXPECT_EQ(h.LastData, 190211002);
    EXPECT_EQ(h.getCount(), 2);

    // getData counts back from the newest, while getRec counts from the oldest. Indexes outside
    // the history give nullptr in both.
    EXPECT_EQ(h.getData(0), h.getRec(1));
    EXPECT_EQ(h.getData(1), h.getRec(0));
    EXPECT_EQ(h.getData(2), nullptr);
    EXPECT_EQ(h.getRec(-1), nullptr);
    EXPECT_EQ(h.getRec(2), nullptr);
}

TEST(HisManager, SaveAndLoadRoundTripExactBytes) {
    TempDir dir;
    {
        THisManager h(dir.path());
        h.LoadHis();  // missing file: nothing changes
        EXPECT_EQ(h.getCount(), 0);
        EXPECT_EQ(h.LastData, 0);
        h.addHis("20190211001", "01234");
        h.Save();
    }
    const std::string bytes = dir.read("Data.db");
    // One record is 18 bytes: 0x0b (11) and the issue, then 0x05 (5) and the number.
    ASSERT_EQ(bytes.size(), 18u);
    EXPECT_EQ(bytes, std::string("\x0b"
                                 "20190211001"
                                 "\x05"
                                 "01234",
                                 18));

    // A trailing fragment is not a record; the next append replaces it.
    dir.write("Data.db", bytes +
                             "\x0b"
                             "2019");
    // The four-byte fragment is dropped on load. The save after one more draw therefore writes two
    // whole records, 36 bytes, not 40.
    THisManager h(dir.path());
    h.LoadHis();
    EXPECT_EQ(h.getCount(), 1);
    EXPECT_EQ(h.LastData, 190211001);
    h.addHis("20190211002", "55555");
    h.Save();
    EXPECT_EQ(dir.read("Data.db").size(), 36u);
    // The directory's only entry is Data.db, so the save's temporary file is gone.
    EXPECT_EQ(std::filesystem::directory_iterator(dir.path())->path().filename(), "Data.db")
        << "no temporary file is left behind";
}

// The record still loads, but LastData is 0 because characters three to eleven are not all digits.
TEST(HisManager, NonNumericLastIssueGivesKeyZero) {
    TempDir dir;
    dir.write("Data.db", std::string("\x0b"
                                     "20abcdefghi"
                                     "\x05"
                                     "01234",
                                     18));
    THisManager h(dir.path());
    h.LoadHis();
    EXPECT_EQ(h.getCount(), 1);
    EXPECT_EQ(h.LastData, 0);
}

TEST(HisManager, DeleteByQsKeepsTheIssueOrEmpties) {
    TempDir dir;
    THisManager h(dir.path());
    h.addHis("20190210120", "00000");
    h.addHis("20190211001", "11111");
    // Builds issues 002 to 011: indexes below 10 get two zeros of padding and the rest get one.
    for (int i = 2; i <= 11; ++i) h.addHis("20190211" + std::string(i < 10 ? "00" : "0") + std::to_string(i), "22222");
    ASSERT_EQ(h.getCount(), 12);

    // Deleting at a held key keeps the records up to and including it, drops the newer ones and
    // saves. That leaves two records and 36 bytes on disk.
    h.DeleteByQs(190211001);
    EXPECT_EQ(issues(h), (std::vector<std::string>{"20190210120", "20190211001"}));
    EXPECT_EQ(h.LastData, 190211001);
    EXPECT_EQ(dir.read("Data.db").size(), 36u);

    h.DeleteByQs(190301001);  // not held: everything goes
    EXPECT_EQ(h.getCount(), 0);
    // LastData takes the given key even though no record has it, which is why the lower key below
    // is refused.
    EXPECT_EQ(h.LastData, 190301001);
    EXPECT_FALSE(h.addHis("20190211005", "33333")) << "lower keys are refused after the cut";
    EXPECT_EQ(dir.read("Data.db").size(), 0u);
}

TEST(HisManager, PendingDrawJoinsAfterTheBatch) {
    TempDir dir;
    THisManager h(dir.path());
    h.addHis("20190211001", "11111");
    h.addHis("20190211002", "22222");
    // objMem holds a draw waiting to join. RefHis appends it after the batch, even an empty one,
    // and sets bGetHis.
    h.objMem.qs = "20190211003";
    h.objMem.hm = "33333";
    h.RefHis();  // an empty batch arrived
    EXPECT_TRUE(h.bGetHis);
    EXPECT_EQ(issues(h), (std::vector<std::string>{"20190211001", "20190211002", "20190211003"}));
}

TEST(HisManager, UnreadableFileIsNeverWrittenOver) {
    TempDir dir;
    // A directory named Data.db stands where the file should be.
    std::filesystem::create_directory(dir / "Data.db");  // exists, cannot be read as a file
    std::filesystem::path marker = dir / "Data.db" / "keep";
    std::ofstream(marker) << "x";
    THisManager h(dir.path());
    h.addHis("20190211001", "11111");
    // The failed load throws StreamError and leaves the records in memory as they were.
    EXPECT_THROW(h.LoadHis(), cf::StreamError);
    EXPECT_EQ(h.getCount(), 1) << "the history in memory is left as it was";

    // New draws may arrive, but they never replace what could not be read.
    h.addHis("20190211002", "22222");
    // Once a load has failed, Save and DeleteByQs both throw, and the directory with its marker
    // survives.
    EXPECT_THROW(h.Save(), cf::StreamError);
    EXPECT_THROW(h.DeleteByQs(190211001), cf::StreamError);
    EXPECT_TRUE(std::filesystem::exists(marker));

    // Once the file reads again, saving works again.
    std::filesystem::remove_all(dir / "Data.db");
    dir.write("Data.db", std::string("\x0b"
                                     "20190211001"
                                     "\x05"
                                     "01234",
                                     18));
    // A successful load clears the earlier failure, so saving works again.
    h.LoadHis();
    h.addHis("20190211002", "22222");
    EXPECT_NO_THROW(h.Save());
    EXPECT_EQ(dir.read("Data.db").size(), 36u);
}

TEST(HisManager, InterruptedSavesAreRemovedAtTheNextLoadOrSave) {
    // A save killed while writing leaves its temporary file; one that is
    // still being written is held by its writer and must stay.
    TempDir dir;
    // Two leftover temporary files follow the .saving- pattern. Data.db.bak does not follow it and
    // is never touched.
    dir.write("Data.db.saving-k1ll3d", std::string(1000, 'x'));
    dir.write("Data.db.saving-w0rk1n", std::string(1000, 'y'));
    dir.write("Data.db.bak", "mine");
#ifdef _WIN32
    // On Windows a file its writer has open cannot be removed.
    auto writer = std::make_unique<std::ofstream>(dir / "Data.db.saving-w0rk1n", std::ios::binary | std::ios::app);
    ASSERT_TRUE(writer->is_open());
#else
    const int writer = ::open((dir / "Data.db.saving-w0rk1n").c_str(), O_RDWR);
    ASSERT_GE(writer, 0);
    // The exclusive flock marks this file as held by a live writer, so LoadHis must leave it
    // alone.
    ASSERT_EQ(::flock(writer, LOCK_EX), 0);
#endif

    THisManager h(dir.path());
    h.LoadHis();
    EXPECT_FALSE(dir.exists("Data.db.saving-k1ll3d"));
    EXPECT_TRUE(dir.exists("Data.db.saving-w0rk1n"));
    EXPECT_TRUE(dir.exists("Data.db.bak"));

    // That writer was killed too.
#ifdef _WIN32
    writer.reset();
#else
    ::close(writer);
#endif
    // With the lock gone, the next Save removes the second leftover. Data.db then holds one
    // 18-byte record.
    h.addHis("20190211001", "11111");
    h.Save();
    EXPECT_FALSE(dir.exists("Data.db.saving-w0rk1n"));
    EXPECT_EQ(dir.read("Data.db.bak"), "mine");
    EXPECT_EQ(dir.read("Data.db").size(), 18u);
}

#if defined(__unix__)
TEST(HisManager, SpecialAndOversizedFilesAreRefusedAtOnce) {
    namespace fs = std::filesystem;
    struct Case {
        const char* name;
        std::function<void(const TempDir&)> make;
        const char* says;
    };
    const std::vector<Case> cases = {
        {"a link to a device", [](const TempDir& d) { fs::create_symlink("/dev/zero", d / "Data.db"); },
         "a character device, not a regular file"},
        {"larger than any history",
         [](const TempDir& d) {
             d.write("Data.db", "");
             // One byte over MaxFileSize is enough to be refused before anything is read.
             fs::resize_file(d / "Data.db", THisManager::MaxFileSize + 1);  // sparse: no disk used
         },
         "more than such a file can hold"},
    };
    for (const Case& c : cases) {
        TempDir dir;
        c.make(dir);
        THisManager h(dir.path());
        try {
            h.LoadHis();
            ADD_FAILURE() << c.name << ": loaded";
        } catch (const cf::StreamError& e) {
            // The error names both the path and the reason it was refused.
            EXPECT_NE(e.describe().find((dir / "Data.db").string()), std::string::npos) << e.describe();
            EXPECT_NE(e.describe().find(c.says), std::string::npos) << e.describe();
        }
        // Nothing was loaded, and Save then refuses to replace the file.
        EXPECT_EQ(h.getCount(), 0) << c.name;
        h.addHis("20190211001", "11111");
        EXPECT_THROW(h.Save(), cf::StreamError) << c.name;
    }

    // A FIFO: refused without waiting for a writer, and never replaced.
    TempDir dir;
    cf::test::FifoGuard fifo(dir / "Data.db");
    ASSERT_TRUE(fifo.made());
    THisManager h(dir.path());
    // Opening a FIFO for reading normally blocks until a writer appears. LoadHis must refuse it
    // within a second instead.
    const auto start = std::chrono::steady_clock::now();
    try {
        h.LoadHis();
        ADD_FAILURE() << "a FIFO was loaded";
    } catch (const cf::StreamError& e) {
        EXPECT_NE(e.describe().find("Data.db (a FIFO, not a regular file)"), std::string::npos) << e.describe();
    }
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(1));
    h.addHis("20190211001", "11111");
    EXPECT_THROW(h.Save(), cf::StreamError);
    EXPECT_TRUE(fs::is_fifo(dir / "Data.db"));
}

TEST(HisManager, SaveKeepsTheModeAndWritesThroughALink) {
    namespace fs = std::filesystem;
    TempDir dir;
    fs::create_directory(dir / "data");
    {
        THisManager h(dir / "data");
        h.addHis("20190211001", "11111");
        h.Save();
    }
    fs::permissions(dir / "data" / "Data.db", fs::perms::owner_read | fs::perms::owner_write);
    // Data.db at the top is a relative symlink to data/Data.db, whose mode was set to owner read
    // and write.
    fs::create_symlink(fs::path("data") / "Data.db", dir / "Data.db");

    THisManager h(dir.path());
    h.LoadHis();
    ASSERT_EQ(h.getCount(), 1);
    h.addHis("20190211002", "22222");
    // Save writes through the link into its target. The link stays, the mode is kept, and no
    // temporary file is left beside the target.
    h.Save();
    EXPECT_TRUE(fs::is_symlink(dir / "Data.db")) << "the link stays a link";
    EXPECT_EQ(fs::file_size(dir / "data" / "Data.db"), 36u) << "its target has the new history";
    EXPECT_EQ(fs::status(dir / "data" / "Data.db").permissions(), fs::perms::owner_read | fs::perms::owner_write);
    EXPECT_EQ(std::distance(fs::directory_iterator(dir / "data"), {}), 1) << "no temporary file beside the target";
}

TEST(HisManager, FailedSaveKeepsTheOldFile) {
    // A disk that fills up in the middle of a save: the file size limit makes
    // the write fail after a few bytes, for root as for anyone.
    TempDir dir;
    THisManager h(dir.path());
    h.addHis("20190211001", "11111");
    h.Save();
    const std::string before = dir.read("Data.db");
    // Adds issues 002 to 009, so the save has nine records, 162 bytes, to write. The 40-byte limit
    // stops it partway.
    for (int i = 2; i <= 9; ++i) h.addHis("2019021100" + std::to_string(i), "22222");

    rlimit old{};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &old), 0);
    // With SIGXFSZ ignored, going over the file size limit makes the write fail with an error
    // instead of ending the process.
    auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = old;
    small.rlim_cur = 40;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    std::string error;
    try {
        h.Save();
    } catch (const cf::StreamError& e) {
        error = e.what();
    }
    ::setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, oldHandler);

    // The text comes from the StreamError's what().
    EXPECT_EQ(error, "Stream write error");
    EXPECT_EQ(dir.read("Data.db"), before);
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 1)
        << "the temporary file is cleaned up";
}
#endif
