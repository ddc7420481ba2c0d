/*
 * Checks the decoding of MicroNIR files, mostly on byte images made by SamBuilder and altered one
 * field at a time. parse_stream gets bytes directly, while parse_micronir_file adds the checks on
 * suffix, existence, permission and size. A file is a header of length-prefixed strings and
 * numbers followed by 8-byte doubles, of which the header's raw count goes to raw_counts and the
 * rest to absorbance. Much of the testing is about files that are cut, oversized or announce wrong
 * counts, which must be refused and not read as a plausible spectrum.
 */
#include "io/sam/micronir_reader.h"
#include "util/error.h"

#include "error_of.h"
#include "qt_printers.h"
#include "sam_builder.h"
#include "unprivileged.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <limits>
#include <unistd.h>

using namespace norvessa;

namespace {


const QString TRUNCATED
    = QStringLiteral("The MicroNIR file is cut short: it ends inside its header.");

// The file is closed when f goes out of scope, so the returned path can be opened or resized
// straight away.
QString write_file(const QTemporaryDir &dir, const QString &name, const QByteArray &bytes)
{
    const QString path = dir.filePath(name);
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
    return path;
}

TEST(MicroNIR, DecodesEveryField)
{
    SamBuilder b;
    // Each position gets its own value, so a shift by one or a swap of the two blocks would show:
    // index 3 holds 0.503 and the last raw count is 1000 + 124 = 1124.
    for (int i = 0; i < 125; ++i) {
        b.absorbance[size_t(i)] = 0.5 + i * 0.001;
        b.raw[size_t(i)] = 1000.0 + i;
    }
    const MicroNIRSample s = parse_stream(b.bytes(), QStringLiteral("sam"));
    EXPECT_EQ(s.name, QStringLiteral("Basalt-1"));
    EXPECT_EQ(s.serial, QStringLiteral("M1-0001234"));
    EXPECT_EQ(s.model, 1700u);
    EXPECT_EQ(s.temperature, 29.5);
    EXPECT_EQ(s.mode, QStringLiteral("Reflectance"));
    EXPECT_EQ(s.file_type, QStringLiteral("sam"));
    ASSERT_TRUE(s.timestamp.has_value());
    // The decoded timestamp keeps microseconds. QDateTime holds only milliseconds, so the
    // conversion drops the final 456, and the Z shows that the time is taken as UTC.
    EXPECT_EQ(s.timestamp->text(), QStringLiteral("2024-05-06 07:08:09.123456"));
    EXPECT_EQ(s.timestamp->to_qdatetime().toString(Qt::ISODateWithMs),
        QStringLiteral("2024-05-06T07:08:09.123Z"));
    ASSERT_EQ(s.absorbance.size(), 125u);
    ASSERT_EQ(s.raw_counts.size(), 125u);
    EXPECT_EQ(s.absorbance[3], 0.503);
    EXPECT_EQ(s.raw_counts.back(), 1124.0);
    // numpy.linspace(908, 1676, 125)
    ASSERT_EQ(s.wavelengths.size(), 125u);
    // The step is (1676 - 908) / 124 = 6.19354..., since 125 points have 124 gaps. The comparison
    // is exact, so rearranging the arithmetic can fail here through rounding alone.
    EXPECT_EQ(s.wavelengths[0], 908.0);
    EXPECT_EQ(s.wavelengths[1], 914.1935483870968);
    EXPECT_EQ(s.wavelengths[2], 920.3870967741935);
    EXPECT_EQ(s.wavelengths[123], 1669.8064516129032);
    EXPECT_EQ(s.wavelengths[124], 1676.0);
}

TEST(MicroNIR, RejectsOtherFormatTags)
{
    // The whole tag is compared, with case, so both mnir and MNIRX fail. Bytes outside ASCII turn
    // into one replacement character each, which makes two for the UTF-8 é. A tag holding an
    // apostrophe is quoted with double quotes instead.
    const std::pair<QByteArray, QString> cases[] = {
        { "mnir", QStringLiteral("Invalid format magic: 'mnir', expected 'MNIR'") },
        { "", QStringLiteral("Invalid format magic: '', expected 'MNIR'") },
        { "ABCD", QStringLiteral("Invalid format magic: 'ABCD', expected 'MNIR'") },
        { "MNIRX", QStringLiteral("Invalid format magic: 'MNIRX', expected 'MNIR'") },
        { "M\xC3\xA9",
            QString::fromUtf16(u"Invalid format magic: 'M\uFFFD\uFFFD', expected 'MNIR'") },
        { "it's", QStringLiteral("Invalid format magic: \"it's\", expected 'MNIR'") },
    };
    for (const auto &[tag, message] : cases) {
        SamBuilder b;
        b.tag = tag;
        EXPECT_EQ(error_of([&] { parse_stream(b.bytes(), "sam"); }), message);
    }
    // 04 is the length prefix and the next four bytes spell MNIR.
    EXPECT_TRUE(SamBuilder().bytes().startsWith(QByteArray::fromHex("044D4E4952")));
}

TEST(MicroNIR, ReadsLongAndNonAsciiStrings)
{
    SamBuilder b;
    b.name = QByteArray(130, 'n');
    const QByteArray bytes = b.bytes();
    // Lengths are stored seven bits to a byte, low bits first, with the top bit set while more
    // follow. 130 is 2 + 1 * 128 and becomes 82 01, so the prefix starts two bytes before the
    // text.
    const qsizetype at = bytes.indexOf(QByteArray(130, 'n')) - 2;
    EXPECT_EQ(bytes.mid(at, 2), QByteArray::fromHex("8201"));
    EXPECT_EQ(parse_stream(bytes, "sam").name, QString(130, u'n'));

    b.name = "Gr\xC3\xBCn-1"; // "Grün-1" in UTF-8: two bytes, two replacement characters
    EXPECT_EQ(parse_stream(b.bytes(), "sam").name, QString::fromUtf16(u"Gr\uFFFD\uFFFDn-1"));

    b.name.clear();
    EXPECT_EQ(parse_stream(b.bytes(), "sam").name, QString());
}

TEST(MicroNIR, SplitsThePayload)
{
    struct Case
    {
        size_t absorbance;
        quint32 n_raw;
        QByteArray trailing;
        size_t expected_absorbance;
    };
    // Three or seven trailing bytes do not fill a double and are ignored. The case with one
    // absorbance value has no gaps to divide the range by, and must give just the start, 908.
    for (const Case &c : { Case { 125, 125, "", 125 }, Case { 125, 125, "abc", 125 },
             Case { 125, 125, "1234567", 125 }, Case { 10, 0, "", 10 }, Case { 1, 3, "", 1 },
             Case { 0, 125, "", 0 } }) {
        SamBuilder b;
        // SamBuilder keeps the announced counts apart from the vectors, so both have to be set
        // together for a consistent file.
        b.absorbance.assign(c.absorbance, 0.1);
        b.n_processed = quint32(c.absorbance);
        b.raw.assign(c.n_raw, 7.0);
        b.n_raw = c.n_raw;
        b.trailing = c.trailing;
        const MicroNIRSample s = parse_stream(b.bytes(), "sam");
        EXPECT_EQ(s.absorbance.size(), c.expected_absorbance);
        EXPECT_EQ(s.raw_counts.size(), c.n_raw);
        EXPECT_EQ(s.wavelengths.size(), c.expected_absorbance);
        if (c.expected_absorbance == 1) {
            EXPECT_EQ(s.wavelengths[0], 908.0);
        }
    }

    // The header still announces 125 raw counts, more than the 100 doubles present. It also
    // announces 125 absorbance values, so this message shows that the raw count is checked before
    // the total.
    SamBuilder short_payload;
    short_payload.absorbance.clear();
    short_payload.raw.assign(100, 1.0);
    EXPECT_EQ(error_of([&] { parse_stream(short_payload.bytes(), "sam"); }),
        QStringLiteral("Insufficient data: 100 doubles, expected >= 125"));
}

TEST(MicroNIR, ConvertsDotnetTicks)
{
    // A tick is 100 ns counted from the start of year 1, so ten make a microsecond and
    // 864000000000 make a day. Leftover ticks are cut off, not rounded: 9 gives no fraction, and
    // the last valid tick stays in year 9999. The text leaves out a fraction of zero.
    const qint64 max_ticks = 3155378975999999999; // 9999-12-31 23:59:59.9999999
    const std::pair<qint64, const char *> cases[] = {
        { 0, "0001-01-01 00:00:00" },
        { 9, "0001-01-01 00:00:00" },
        { 10, "0001-01-01 00:00:00.000001" },
        { 864000000000, "0001-01-02 00:00:00" },
        { 638505760891234567, "2024-05-06 07:08:09.123456" },
        { max_ticks, "9999-12-31 23:59:59.999999" },
    };
    for (const auto &[ticks, text] : cases) {
        const auto dt = dotnet_ticks_to_datetime(ticks);
        ASSERT_TRUE(dt.has_value()) << ticks;
        EXPECT_EQ(dt->text(), QString::fromLatin1(text));
    }
    // The first tick of year 10000 and the extremes of the type have to give no value, not wrap
    // round into a wrong date.
    for (qint64 ticks : { qint64(-1), qint64(-10), max_ticks + 1,
             std::numeric_limits<qint64>::max(), std::numeric_limits<qint64>::min() })
        EXPECT_FALSE(dotnet_ticks_to_datetime(ticks).has_value()) << ticks;

    // A timestamp out of range does not refuse the file; only that field stays unset.
    SamBuilder b;
    b.ticks = -5;
    EXPECT_FALSE(parse_stream(b.bytes(), "sam").timestamp.has_value());
}

// A cut file must never read as a shorter spectrum spread over the same axis: every cut is
// refused, or (in the bytes past the last whole value) reads exactly what the whole file does.
TEST(MicroNIR, EveryCutOfAValidFileIsRefusedOrReadsTheWholeSpectrum)
{
    SamBuilder b;
    for (int i = 0; i < 125; ++i)
        b.absorbance[size_t(i)] = 0.5 + i * 0.001;
    b.trailing = "xyz"; // ignored bytes after the last value, which a cut may take away
    const QByteArray full = b.bytes();
    const MicroNIRSample whole = parse_stream(full, "sam");
    const qsizetype header = b.header().size();
    for (qsizetype length = 0; length < full.size(); ++length) {
        SCOPED_TRACE(length);
        const QByteArray cut = full.left(length);
        // The prefix promises four characters but length - 1 are left: a cut at 3 gives 'MN'. With
        // 5 bytes the tag is whole and the missing header is reported instead, as it is for no
        // bytes at all.
        if (length >= 1 && length <= 4) {
            // A string cut by the end of the file is what remains: a partial tag.
            EXPECT_EQ(error_of([&] { parse_stream(cut, "sam"); }),
                QStringLiteral("Invalid format magic: '%1', expected 'MNIR'")
                    .arg(QString::fromLatin1(full.mid(1, length - 1))));
            continue;
        }
        if (length < header) {
            EXPECT_EQ(error_of([&] { parse_stream(cut, "sam"); }), TRUNCATED);
            continue;
        }
        // The division drops a partly cut value: 999 bytes after the header hold 124 doubles, 1000
        // hold 125. Below 125 the raw counts cannot be filled; from 125 to 249 they can, but the
        // announced total is not reached.
        const qsizetype doubles = (length - header) / 8;
        if (doubles < 125) {
            EXPECT_EQ(error_of([&] { parse_stream(cut, "sam"); }),
                QStringLiteral("Insufficient data: %1 doubles, expected >= 125").arg(doubles));
        } else if (doubles < 250) {
            // The optional third argument only puts the file name into the message.
            EXPECT_EQ(error_of([&] { parse_stream(cut, "sam", "scan.sam"); }),
                QStringLiteral("The MicroNIR file scan.sam is cut short: its header announces "
                               "250 values after it, but the file holds only %1.")
                    .arg(doubles));
        } else {
            // All 250 values are present here and only some of the trailing bytes are gone, so the
            // result must equal the whole file's.
            const MicroNIRSample s = parse_stream(cut, "sam");
            EXPECT_EQ(s.absorbance, whole.absorbance);
            EXPECT_EQ(s.wavelengths, whole.wavelengths);
            EXPECT_EQ(s.raw_counts, whole.raw_counts);
        }
    }
}

// More values than the header announces read as before: all but the raw counts are the
// spectrum. A header that announces no absorbance values leaves the count unchecked.
TEST(MicroNIR, ReadsPayloadsLongerThanAnnounced)
{
    struct Case
    {
        quint32 n_processed;
        size_t absorbance;
    };
    // The announced count is a lower limit and not the size: 130 values under a header that says
    // 125 all become absorbance.
    for (const Case &c : { Case { 125, 130 }, Case { 0, 125 }, Case { 0, 0 }, Case { 3, 125 } }) {
        SamBuilder b;
        b.n_processed = c.n_processed;
        b.absorbance.assign(c.absorbance, 0.1);
        const MicroNIRSample s = parse_stream(b.bytes(), "sam");
        EXPECT_EQ(s.absorbance.size(), c.absorbance);
        EXPECT_EQ(s.raw_counts.size(), 125u);
    }
    // 4294967295 + 125 = 4294967420 does not fit in 32 bits. A 32-bit sum would wrap to 124, which
    // is below the 250 values present, and the file would pass, so the total needs a wider type.
    SamBuilder lying;
    lying.n_processed = 0xFFFFFFFF;
    EXPECT_EQ(error_of([&] { parse_stream(lying.bytes(), "sam"); }),
        QStringLiteral("The MicroNIR file is cut short: its header announces 4294967420 values "
                       "after it, but the file holds only 250."));
}

TEST(MicroNIR, RejectsOverlongLengthPrefixesAndSurvivesHugeOnes)
{
    const QString message
        = QStringLiteral("The MicroNIR file holds a text length prefix longer than five bytes.");
    // In both inputs the fifth byte still has its top bit set and asks for a sixth. The second
    // encodes plain zero, so the refusal depends on the length of the prefix and not on its value.
    EXPECT_EQ(error_of([] { parse_stream(QByteArray::fromHex("FFFFFFFFFF01"), "sam"); }), message);
    EXPECT_EQ(error_of([] { parse_stream(QByteArray::fromHex("808080808000"), "sam"); }), message);
    // A five-byte prefix promising 34 GB takes what remains of the buffer.
    EXPECT_EQ(error_of([] { parse_stream(QByteArray::fromHex("FFFFFFFF7F41424344"), "sam"); }),
        QStringLiteral("Invalid format magic: 'ABCD', expected 'MNIR'"));
    SamBuilder b;
    QByteArray bytes = b.header();
    // Removes the 24 bytes after the mode, the mode text and its one-byte prefix. The new prefix
    // promises 4294967295 characters, so the mode takes the four that are left and nothing remains
    // for the fields after it.
    bytes.chop(24 + 1 + b.mode.size());
    bytes.append(QByteArray::fromHex("FFFFFFFF0F") + "Refl"); // mode longer than the file
    EXPECT_EQ(error_of([&] { parse_stream(bytes, "sam"); }), TRUNCATED);
}

TEST(MicroNIR, ChecksTheExtensionAndTheFile)
{
    QTemporaryDir dir;
    const QByteArray bytes = SamBuilder().bytes();
    // file_type is the suffix in lower case, whatever the spelling on disk.
    for (const char *name : { "a.SAM", "b.ref", "c.Drk" }) {
        const MicroNIRSample s = parse_micronir_file(write_file(dir, name, bytes));
        EXPECT_EQ(s.file_type, QString::fromLatin1(name).section(u'.', 1).toLower());
    }
    const std::pair<const char *, const char *> rejected[] = {
        { "data.txt", "Unsupported file extension: .txt" },
        { "data.Sam1", "Unsupported file extension: .Sam1" },
        { "noextension", "Unsupported file extension: " },
        { ".sam", "Unsupported file extension: " },
    };
    // These files exist and hold valid bytes, so the name alone gets them refused. The message
    // repeats the suffix as spelled, and a name that is only .sam has none.
    for (const auto &[name, message] : rejected)
        EXPECT_EQ(error_of([&] { parse_micronir_file(write_file(dir, name, bytes)); }),
            QString::fromLatin1(message));

    EXPECT_EQ(error_of([&] { parse_micronir_file(write_file(dir, "empty.sam", {})); }),
        QStringLiteral("The MicroNIR file empty.sam is empty."));
    ASSERT_TRUE(QDir(dir.path()).mkdir("folder.sam"));
    EXPECT_EQ(error_of([&] { parse_micronir_file(dir.filePath("folder.sam")); }),
        QStringLiteral("folder.sam is a folder, not a file."));
    EXPECT_EQ(error_of([&] { parse_micronir_file(dir.filePath("missing.sam")); }),
        QStringLiteral("The file missing.sam does not exist."));
}

// The tag is judged on the first bytes and the size before the rest is read, so a huge file
// costs nothing; a long tag is quoted in part, and a cut file is named.
TEST(MicroNIR, JudgesTheTagAndTheSizeBeforeReadingTheFile)
{
    QTemporaryDir dir;
    // resize fills up with zero bytes, so the start stays as written and the rest reads as zeros.
    const auto sized = [&](const char *name, const QByteArray &start, qint64 size) {
        const QString path = write_file(dir, name, start);
        EXPECT_TRUE(QFile::resize(path, size)); // sparse: no disk, no time
        return path;
    };
    const QByteArray valid = SamBuilder().bytes();
    SamBuilder long_tag;
    long_tag.tag = QByteArray(200, 't');
    // The 2 GiB file is over the limit too, yet its tag is what gets reported, so the tag is
    // judged before the size; its first zero byte is a length of 0, hence the empty tag. Of the
    // 200 letters 80 are quoted, followed by an ellipsis. Removing 8 bytes takes away one double,
    // leaving 249 of 250.
    const struct
    {
        const char *name;
        QString path;
        QString message;
    } cases[] = {
        { "over the limit", sized("big.sam", valid, MICRONIR_FILE_LIMIT + 1),
            QStringLiteral("The MicroNIR file big.sam is larger than 1 MiB, far larger than any "
                           "scan, so Norvessa does not open it.") },
        { "2 GiB of zeros", sized("zeros.sam", QByteArray(), qint64(2) << 30),
            QStringLiteral("Invalid format magic: '', expected 'MNIR'") },
        { "long tag", sized("tag.sam", long_tag.bytes(), qint64(1) << 30),
            QStringLiteral("Invalid format magic: '") + QString(80, u't') + QChar(0x2026)
                + QStringLiteral("', expected 'MNIR'") },
        { "cut", write_file(dir, "cut.sam", valid.first(valid.size() - 8)),
            QStringLiteral("The MicroNIR file cut.sam is cut short: its header announces 250 "
                           "values after it, but the file holds only 249.") },
    };
    for (const auto &c : cases)
        EXPECT_EQ(error_of([&] { parse_micronir_file(c.path); }), c.message) << c.name;
    // At the limit a file is read (a long payload of zeros, which is a spectrum).
    const MicroNIRSample s = parse_micronir_file(sized("edge.sam", valid, MICRONIR_FILE_LIMIT));
    // The limit itself is allowed. The header still claims 125 raw counts, so the other doubles,
    // padding included, count as absorbance and the two sizes add up to all whole doubles after
    // the header.
    EXPECT_EQ(s.absorbance.size() + s.raw_counts.size(),
        size_t(MICRONIR_FILE_LIMIT - SamBuilder().header().size()) / 8);
}

TEST(MicroNIR, ReportsAnUnreadableFile)
{
    QTemporaryDir dir;
    // Only the write bit is left, so even the owner may not read the file; the switch of user is
    // needed because root could.
    const QString path = write_file(dir, "locked.sam", SamBuilder().bytes());
    QFile::setPermissions(path, QFileDevice::WriteOwner);
    ASSERT_TRUE(norvessa::testing::let_others_traverse(dir.path()));
    EXPECT_EQ(norvessa::testing::as_unprivileged_user(
                  [&] { return error_of([&] { parse_micronir_file(path); }); }),
        QStringLiteral("The file locked.sam could not be opened: Permission denied."));
}

} // namespace
