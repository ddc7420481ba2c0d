/*
 * Checks that ZipArchive finds entries by name, returns their bytes and enforces the caller's
 * limit on inflated size. SetUp writes a fresh archive with one tiny and one highly compressible
 * entry for each test. The second test then falsifies a declared size and reads the entry both
 * ways, whole with read_all and piecewise with Reader.
 */
#include "io/xlsx/zip_archive.h"
#include "qt_printers.h"
#include "util/error.h"
#include "xlsx_test_zip.h"

#include <QTemporaryDir>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace norvessa {
namespace {

class ZipArchiveTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        path_ = dir_.filePath("parts.zip");
        testing::write_zip(
            path_, { { "a/small.txt", "hello" }, { "big.txt", std::string(100000, 'z') } });
    }
    QTemporaryDir dir_;
    QString path_;
};

TEST_F(ZipArchiveTest, FindsAndReadsEntriesByName)
{
    const ZipArchive archive(path_);
    EXPECT_FALSE(archive.find("missing.txt"));
    const auto small = archive.find("a/small.txt");
    ASSERT_TRUE(small);
    EXPECT_EQ(archive.read_all(*small, 5), QByteArray("hello"));
    const auto big = archive.find("big.txt");
    ASSERT_TRUE(big);
    EXPECT_EQ(archive.read_all(*big, 100000), QByteArray(100000, 'z'));
}

TEST_F(ZipArchiveTest, RefusesToInflatePastTheLimitEvenWhenTheDirectoryLies)
{
    // The three sizes are chosen to differ: 10 declared, 4096 allowed, 100,000 real. A check of
    // the declared size alone would let the entry through.
    testing::patch_declared_size(path_, "big.txt", 10);
    const ZipArchive archive(path_);
    const auto big = archive.find("big.txt");
    ASSERT_TRUE(big);
    try {
        archive.read_all(*big, 4096);
        FAIL() << "read past the limit";
    } catch (const Error &e) {
        EXPECT_EQ(e.message(),
            QStringLiteral("The workbook part big.txt inflates to more than "
                           "4096 bytes, more than Norvessa reads from one part."));
    }
    // The streaming reader stops at the same point, having handed out no more than the limit.
    ZipArchive::Reader reader(archive, *big, 4096);
    // Smaller than the limit, so 4096 bytes take at least five reads and the reader has to keep
    // its count between calls.
    char buffer[1000];
    EXPECT_THROW(
        {
            for (;;)
                if (reader.read(buffer, sizeof buffer) == 0)
                    break;
        },
        Error);
    EXPECT_LE(reader.total(), 4096 + 1);
}

} // namespace
} // namespace norvessa
