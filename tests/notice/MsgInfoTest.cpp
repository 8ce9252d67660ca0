// "MsgInfo.dll": notices the user turned off stay off across runs.

#include "TempDir.h"
#include "notice/MsgInfo.h"

#include <gtest/gtest.h>

using namespace cf;

TEST(MsgInfo, TurnedOffIdsAreKept) {
    test::TempDir dir;
    {
        TMsgInfo info(dir.path());
        EXPECT_FALSE(info.Suppressed("n1"));  // no file yet
        info.SetSuppressed("n1", true);
        info.SetSuppressed("n2", true);
        info.SetSuppressed("n2", false);
    }
    EXPECT_EQ(dir.read("MsgInfo.dll"), "[config]\r\nn1=1\r\nn2=0\r\n");
    TMsgInfo again(dir.path());
    EXPECT_TRUE(again.Suppressed("n1"));
    EXPECT_TRUE(again.Suppressed("N1"));  // keys match without regard to case
    EXPECT_FALSE(again.Suppressed("n2"));
    EXPECT_FALSE(again.Suppressed("n3"));

    // Ids that cannot be keys are neither written nor found; the file stays.
    for (const char* bad : {"", "a=b", "x\ny", "[config]", ";c"}) {
        again.SetSuppressed(bad, true);
        EXPECT_FALSE(again.Suppressed(bad)) << bad;
    }
    EXPECT_EQ(dir.read("MsgInfo.dll"), "[config]\r\nn1=1\r\nn2=0\r\n");
}

TEST(MsgInfo, UnreadableFileHidesNothing) {
    test::TempDir dir;
    std::filesystem::create_directory(dir / "MsgInfo.dll");
    TMsgInfo info(dir.path());
    EXPECT_FALSE(info.Suppressed("n1"));
    EXPECT_ANY_THROW(info.SetSuppressed("n1", true));
    EXPECT_TRUE(std::filesystem::is_directory(dir / "MsgInfo.dll"));
}
