// A sample name may hold tab and the line ends of a quoted field, but no other control
// character: each format's reader refuses one with a sentence naming the row (or the file).
#include "io/input.h"
#include "util/error.h"

#include "error_of.h"
#include "qt_printers.h"
#include "sam_builder.h"
#include "xlsx_test_zip.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace norvessa {
namespace {

QString refused(const char *row, const char *character)
{
    return QStringLiteral("The sample name in %1 holds a control character (%2), which a sample "
                          "name cannot hold.")
        .arg(QString::fromUtf8(row), QString::fromLatin1(character));
}

// Puts `name_cell` in as the first cell of row 3, below a header and a plain sample, so a refusal
// must name row 3.
std::vector<testing::ZipPart> workbook_named(const std::string &name_cell)
{
    testing::Book b;
    b.sheets = { R"(<row r="1"><c t="inlineStr"><is><t>Sample</t></is></c><c><v>1342</v></c>)"
                 R"(<c><v>1512</v></c></row><row r="2"><c t="inlineStr"><is><t>Plain-1</t>)"
                 R"(</is></c><c><v>1</v></c><c><v>2</v></c></row><row r="3">)"
        + name_cell + R"(<c><v>1</v></c><c><v>2</v></c></row>)" };
    // _xHHHH_ is the workbook format's escape for a character. String 0 thus holds a NUL and
    // string 1 a tab, and the cases choose between them by index.
    b.shared_strings = "<si><t>Bas_x0000_alt-1</t></si><si><t>Bas_x0009_alt-1</t></si>";
    return testing::book_parts(b);
}

struct NameCase
{
    // Also becomes the test's name suffix, so it may hold only letters, digits and underscores.
    const char *name;
    const char *file;
    // Run inside the test, once the temporary folder exists.
    std::function<void(const QString &path)> write;
    QString said; // the sentence, or the second sample's name for a file that reads
};

void PrintTo(const NameCase &c, std::ostream *os)
{
    *os << c.name;
}

void write_bytes(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

// The bytes are captured by value because the writer runs long after the argument has gone.
std::function<void(const QString &)> csv(const QByteArray &bytes)
{
    return [bytes](const QString &path) { write_bytes(path, bytes); };
}

std::function<void(const QString &)> xlsx(const std::string &name_cell)
{
    return
        [name_cell](const QString &path) { testing::write_zip(path, workbook_named(name_cell)); };
}

class SampleNameTest : public ::testing::TestWithParam<NameCase>
{
};

TEST_P(SampleNameTest, HoldsNoControlCharacterButWhiteSpace)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QString::fromUtf8(GetParam().file));
    GetParam().write(path);
    QString said;
    try {
        const SpectralData d = load_demo_input(path);
        // Takes the second sample's name, or the first when the file holds a single sample.
        said = d.sample_names.value(1, d.sample_names.value(0));
    } catch (const Error &e) {
        said = e.message();
    }
    EXPECT_EQ(said, GetParam().said);
}

// The blank line in the first case counts as row 3, so the bad name is in row 4. Literals are
// split after \x01 and the like because a hex escape would otherwise take in the "a" that follows.
// The bytes C2 85 are U+0085 in UTF-8.
INSTANTIATE_TEST_SUITE_P(Formats, SampleNameTest,
    ::testing::Values(NameCase { "CsvControlCharacter", "t.csv",
                          csv("Sample,1342,1512\nPlain-1,1,2\n\nBas\x01"
                              "alt-1,1,2\n"),
                          refused("row 4", "U+0001") },
        NameCase { "CsvDelete", "t.csv",
            csv("Sample,1342,1512\nBas\x7F"
                "alt-1,1,2\n"),
            refused("row 2", "U+007F") },
        NameCase { "CsvC1Control", "t.csv",
            csv("Sample,1342,1512\nPlain-1,1,2\nBas\xC2\x85"
                "alt-1,1,2\n"),
            refused("row 3", "U+0085") },
        NameCase { "CsvQuotedControlCharacter", "t.csv",
            csv("Sample,1342,1512\nPlain-1,1,2\n\"Bas\x1B"
                "alt-1\",1,2\n"),
            refused("row 3", "U+001B") },
        NameCase { "CsvTabAndLineEndsAreWhiteSpace", "t.csv",
            csv("Sample,1342,1512\nPlain-1,1,2\n\"Bas\talt\n-1\",1,2\n"), "Bas\talt\n-1" },
        NameCase { "SharedStringNul", "t.xlsx", xlsx(R"(<c t="s"><v>0</v></c>)"),
            refused("row 3", "U+0000") },
        NameCase { "InlineStringEscapedControl", "t.xlsx",
            xlsx(R"(<c t="inlineStr"><is><t>Bas_x0001_alt-1</t></is></c>)"),
            refused("row 3", "U+0001") },
        NameCase { "SharedStringTab", "t.xlsx", xlsx(R"(<c t="s"><v>1</v></c>)"), "Bas\talt-1" },
        NameCase { "MicroNirNul", "scan.sam",
            [](const QString &path) {
                ::SamBuilder b;
                // The length, 9, is given because a plain C string would end at the NUL and leave
                // just "Bas".
                b.name = QByteArray("Bas\0alt-1", 9);
                write_bytes(path, b.bytes());
            },
            refused("scan.sam", "U+0000") }),
    [](const auto &info) { return std::string(info.param.name); });

TEST(SampleNames, ASeriesNamesTheFileWhoseNameHoldsAControlCharacter)
{
    QTemporaryDir dir;
    ::SamBuilder good;
    ::SamBuilder bad;
    bad.name = QByteArray("Bas\x02"
                          "alt-2");
    // The first file is good, so the sentence has to find the second by its own name, without its
    // folder.
    const QString a = dir.filePath(QStringLiteral("A-1.sam"));
    const QString b = dir.filePath(QStringLiteral("A-2.sam"));
    write_bytes(a, good.bytes());
    write_bytes(b, bad.bytes());
    EXPECT_EQ(error_of([&] { load_demo_inputs({ a, b }); }), refused("A-2.sam", "U+0002"));
}

} // namespace
} // namespace norvessa
