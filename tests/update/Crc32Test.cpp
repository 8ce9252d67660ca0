/*
 * Tests the CRC-32 helpers of the update code: fileCrc32 over files, crc32Of over strings, and
 * checkCrc and parseCrcText over decimal CRC text. The fixture gives each test its own folder
 * under the system temp directory and removes the folder afterwards, and write places a file there
 * for fileCrc32 to read. In these tests a missing file and a folder both yield 0, the same value
 * an empty file gives.
 */
#include "update/Crc32.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

using namespace cf::update;
namespace fs = std::filesystem;

namespace {

class Crc32File : public ::testing::Test {
protected:
    void SetUp() override {
        // The random seed together with the test name keeps two tests, or two runs with different
        // seeds, from sharing one folder.
        dir =
            fs::temp_directory_path() / ("cf_crc_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
                                         "_" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::create_directories(dir);
    }
    void TearDown() override { fs::remove_all(dir); }

    fs::path write(const std::string& name, const std::string& content) {
        const fs::path p = dir / name;
        // The temporary stream is destroyed at the end of this statement, which flushes and closes
        // the file before the caller hands the path to fileCrc32.
        std::ofstream(p, std::ios::binary) << content;
        return p;
    }

    fs::path dir;
};

}  // namespace

TEST_F(Crc32File, KnownValues) {
    EXPECT_EQ(fileCrc32(write("check.bin", "123456789")), 0xCBF43926u);
    EXPECT_EQ(fileCrc32(write("empty.bin", "")), 0u);
    EXPECT_EQ(fileCrc32(dir / "missing.zip"), 0u);
    EXPECT_EQ(fileCrc32(dir), 0u);  // a directory cannot be read as a file
    EXPECT_EQ(crc32Of("123456789"), 0xCBF43926u);
}

TEST_F(Crc32File, LargeFileReadInChunks) {
    std::string content(300000, '\0');
    // A 300000-byte pattern that is not all zeros; whatever read size fileCrc32 uses, its result
    // must equal the CRC of the same bytes held in memory.
    for (std::size_t i = 0; i < content.size(); ++i) content[i] = char((i * 131 + 7) & 0xFF);
    EXPECT_EQ(fileCrc32(write("big.zip", content)), crc32Of(content));
}

TEST(Crc32Text, BothFormsOfTheSameValue) {
    struct Case {
        std::string text;
        CrcCheck expected;
    };
    // Text matches when its low 32 bits equal the CRC: -559038737 + 2^32 = 3735928559, and a
    // leading plus is accepted. Leading spaces, hex, doubled signs and the 20-digit value are all
    // NotInteger, although the 11-digit value above 2^32 is still parsed.
    for (const Case& c : std::vector<Case>{{"3735928559", CrcCheck::Match},
                                           {"-559038737", CrcCheck::Match},
                                           {"+3735928559", CrcCheck::Match},
                                           {"16620830447", CrcCheck::Match},  // 0x3DEADBEEF: low 32 bits
                                           {"3735928558", CrcCheck::Mismatch},
                                           {"0", CrcCheck::Mismatch},
                                           {"", CrcCheck::NotInteger},
                                           {"abc", CrcCheck::NotInteger},
                                           {"12a", CrcCheck::NotInteger},
                                           {" 3735928559", CrcCheck::NotInteger},
                                           {"0xDEADBEEF", CrcCheck::NotInteger},
                                           {"+-1", CrcCheck::NotInteger},
                                           {"99999999999999999999", CrcCheck::NotInteger}})
        EXPECT_EQ(checkCrc(0xDEADBEEFu, c.text), c.expected) << c.text;
    // -1 wraps to all 32 bits set.
    EXPECT_EQ(parseCrcText("-1"), 0xFFFFFFFFu);
}
