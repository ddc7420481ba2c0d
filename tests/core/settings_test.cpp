/*
 * Checks how settings are read from and written to the user's store. A plain QSettings on the same
 * organisation and application names plays the other side: it plants values for Settings to read,
 * or reads back what the setters wrote. That store is shared by the whole process, so each test
 * that depends on its content clears it first. The remaining tests cover the scale rounding, the
 * application's identity and the folders it creates.
 */
#include "config/settings.h"
#include "qt_printers.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>
#include <functional>
#include <gtest/gtest.h>

using namespace norvessa;

namespace {

// QSettings cannot be copied; returning the temporary directly builds it in the caller's place.
// Use it for access behind the back of Settings, without its defaults or range rules.
QSettings raw_store()
{
    return QSettings(QSettings::NativeFormat, QSettings::UserScope, ORG_NAME, APP_NAME);
}

// The sync pushes the removal to the file at once, so no key of an earlier case is left there and
// no pending change can be merged into a file that a test writes by hand.
void clear_store()
{
    QSettings store(QSettings::NativeFormat, QSettings::UserScope, ORG_NAME, APP_NAME);
    store.clear();
    store.sync();
}

// Keeps an absent list apart from an empty one: no value gives "none", an empty list gives "[]",
// and 300 and 700 give "[300,700]".
QString join_sizes(const std::optional<std::vector<int>> &sizes)
{
    if (!sizes)
        return QStringLiteral("none");
    QStringList texts;
    for (int size : *sizes)
        texts.append(QString::number(size));
    return QStringLiteral("[") + texts.join(u',') + QStringLiteral("]");
}

using Getter = std::function<QString(const Settings &)>;

// The getters below turn every setting into text, so that one table can hold cases of different
// types.
const Getter demo_font_scale
    = [](const Settings &s) { return QString::number(s.demo_font_scale()); };
const Getter demo_language = [](const Settings &s) { return s.demo_language(); };
const Getter demo_theme = [](const Settings &s) { return value_text(s.demo_theme()); };
const Getter theme = [](const Settings &s) { return value_text(s.theme()); };
const Getter indicator = [](const Settings &s) { return value_text(s.indicator()); };
const Getter cursor_style = [](const Settings &s) { return value_text(s.cursor_style()); };
const Getter background = [](const Settings &s) { return s.aquagram_background(); };
const Getter text_size = [](const Settings &s) { return QString::number(s.text_size()); };
const Getter display_scale = [](const Settings &s) { return QString::number(s.display_scale()); };
const Getter splitter_scale = [](const Settings &s) { return QString::number(s.splitter_scale()); };
const Getter font_family = [](const Settings &s) { return s.font_family(); };
// The boolean is promoted to a number, so the table expects "1" or "0" here.
const Getter guide = [](const Settings &s) { return QString::number(s.guide_enabled()); };
const Getter splitter_sizes = [](const Settings &s) { return join_sizes(s.splitter_sizes()); };
const Getter ci_replicates = [](const Settings &s) { return QString::number(s.ci_replicates()); };
// The default number format has six significant digits, enough to show 99.9 as it is and to print
// 95.0 as "95".
const Getter ci_level = [](const Settings &s) { return QString::number(s.ci_level()); };
// The cast picks the unsigned 64-bit overload, so the largest seed prints as 18446744073709551615
// and not as a negative number.
const Getter ci_seed = [](const Settings &s) { return QString::number(qulonglong(s.ci_seed())); };
// Hex text makes raw bytes comparable and printable: the bytes 1 and 2 become "0102". A missing
// geometry gives "none", which no hex text can equal.
const Getter geometry = [](const Settings &s) {
    const auto value = s.window_geometry();
    return value ? QString::fromLatin1(value->toHex()) : QStringLiteral("none");
};

// One stored value, the getter that reads it and the text expected from it. The stored value is a
// QVariant because the type matters too: a text, a number, a list and a byte string under the same
// key may be read differently.
struct ReadCase
{
    const char *key;
    QVariant stored; // invalid: key absent
    Getter getter;
    const char *expected;
};

} // namespace

TEST(Settings, StoredValuesReadByTheirKeysRules)
{
    // Two ideas run through the table. A value that breaks its key's rule gives the default, not
    // the nearest legal value: a scale of 89 reads as 100 and 99 replicates read as 1000. A legal
    // scale is then snapped to tens with halves going to the even ten: 95 is 9.5 tens and gives
    // 100, 115 is 11.5 tens and gives 120, 126 gives 130. For seeds, 18446744073709551616 is one
    // past the 64-bit range and -1 must not wrap round to the maximum, so both give the default 1.
    const std::vector<ReadCase> cases = {
        // Text scale: snapped inside 90..200, the default outside or when not an integer.
        { "demo/font_scale", QVariant(), demo_font_scale, "100" },
        { "demo/font_scale", QStringLiteral("95"), demo_font_scale, "100" },
        { "demo/font_scale", QStringLiteral("126"), demo_font_scale, "130" },
        { "demo/font_scale", QStringLiteral("115"), demo_font_scale, "120" },
        { "demo/font_scale", QStringLiteral("89"), demo_font_scale, "100" },
        { "demo/font_scale", QStringLiteral("201"), demo_font_scale, "100" },
        { "demo/font_scale", QStringLiteral("250"), demo_font_scale, "100" },
        { "demo/font_scale", QStringLiteral("200"), demo_font_scale, "200" },
        { "demo/font_scale", QStringLiteral("abc"), demo_font_scale, "100" },
        { "demo/font_scale", QStringLiteral("12.5"), demo_font_scale, "100" },
        { "demo/font_scale", QStringLiteral(" 150 "), demo_font_scale, "150" },
        { "demo/font_scale", 140, demo_font_scale, "140" },
        { "demo/font_scale", 150.5, demo_font_scale, "100" },
        { "demo/font_scale", QStringList { "1", "2" }, demo_font_scale, "100" },
        // Languages and enumerations: exact, case-sensitive value texts.
        { "demo/language", QVariant(), demo_language, "English" },
        { "demo/language", QStringLiteral("Japanese"), demo_language, "Japanese" },
        { "demo/language", QStringLiteral("French"), demo_language, "English" },
        { "demo/language", QStringLiteral("english"), demo_language, "English" },
        { "demo/appearance_theme", QVariant(), demo_theme, "Light" },
        { "demo/appearance_theme", QStringLiteral("Aqua"), demo_theme, "Aqua" },
        { "demo/appearance_theme", QStringLiteral("aqua"), demo_theme, "Light" },
        { "demo/appearance_theme", QStringLiteral("Dark"), demo_theme, "Dark" },
        { "appearance/theme", QVariant(), theme, "Aqua" },
        { "appearance/theme", QStringLiteral("Light"), theme, "Light" },
        { "appearance/theme", QStringLiteral("DARK"), theme, "Aqua" },
        { "appearance/indicator", QVariant(), indicator, "Marine" },
        { "appearance/indicator", QStringLiteral("Ember"), indicator, "Ember" },
        { "appearance/indicator", QStringLiteral("ember"), indicator, "Marine" },
        { "appearance/cursor_style", QStringLiteral("White"), cursor_style, "White" },
        { "appearance/cursor_style", QStringLiteral("white"), cursor_style, "System" },
        // Colour text: only "#" and the length are checked.
        { "appearance/aquagram_background", QVariant(), background, "#FFFFFF" },
        { "appearance/aquagram_background", QStringLiteral("#12345"), background, "#FFFFFF" },
        { "appearance/aquagram_background", QStringLiteral("#ABC"), background, "#ABC" },
        { "appearance/aquagram_background", QStringLiteral("#zzzzzz"), background, "#zzzzzz" },
        { "appearance/aquagram_background", QStringLiteral("#11223344"), background, "#11223344" },
        { "appearance/aquagram_background", QStringLiteral("white"), background, "#FFFFFF" },
        // Plain integers.
        { "appearance/text_size", QVariant(), text_size, "10" },
        { "appearance/text_size", QStringLiteral("12"), text_size, "12" },
        { "appearance/text_size", QStringLiteral("large"), text_size, "10" },
        { "appearance/display_scale", QStringLiteral("125"), display_scale, "125" },
        { "appearance/display_scale", QStringLiteral("1.25"), display_scale, "100" },
        { "window/splitter_scale", QStringLiteral("x"), splitter_scale, "100" },
        // Texts taken as stored.
        { "appearance/font_family", QVariant(), font_family, "Calibri" },
        { "appearance/font_family", QStringLiteral("Noto Sans"), font_family, "Noto Sans" },
        // Booleans.
        { "appearance/guide_enabled", QVariant(), guide, "1" },
        { "appearance/guide_enabled", QStringLiteral("false"), guide, "0" },
        { "appearance/guide_enabled", QStringLiteral("maybe"), guide, "1" },
        // Lists of integers, from a list or from one comma-separated text.
        { "window/splitter_sizes", QVariant(), splitter_sizes, "none" },
        { "window/splitter_sizes", QStringList { "300", "700" }, splitter_sizes, "[300,700]" },
        { "window/splitter_sizes", QStringLiteral("100, 200 ,,300"), splitter_sizes,
            "[100,200,300]" },
        { "window/splitter_sizes", QStringLiteral("1,x"), splitter_sizes, "none" },
        { "window/splitter_sizes", QStringList { "1", "two" }, splitter_sizes, "none" },
        { "window/splitter_sizes", 5, splitter_sizes, "none" },
        // Interval settings: in range as stored, the default otherwise.
        { "analysis/ci_replicates", QVariant(), ci_replicates, "1000" },
        { "analysis/ci_replicates", QStringLiteral("100"), ci_replicates, "100" },
        { "analysis/ci_replicates", QStringLiteral("99"), ci_replicates, "1000" },
        { "analysis/ci_replicates", 100000, ci_replicates, "100000" },
        { "analysis/ci_replicates", QStringLiteral("100001"), ci_replicates, "1000" },
        { "analysis/ci_replicates", QStringLiteral("2e3"), ci_replicates, "1000" },
        { "analysis/ci_level", QVariant(), ci_level, "95" },
        { "analysis/ci_level", QStringLiteral("99.9"), ci_level, "99.9" },
        { "analysis/ci_level", QStringLiteral(" 80 "), ci_level, "80" },
        { "analysis/ci_level", 79.99, ci_level, "95" },
        { "analysis/ci_level", QStringLiteral("100"), ci_level, "95" },
        { "analysis/ci_level", QStringLiteral("nan"), ci_level, "95" },
        { "analysis/ci_level", QStringLiteral("high"), ci_level, "95" },
        { "analysis/ci_seed", QVariant(), ci_seed, "1" },
        { "analysis/ci_seed", QStringLiteral("0"), ci_seed, "0" },
        { "analysis/ci_seed", QStringLiteral("18446744073709551615"), ci_seed,
            "18446744073709551615" },
        { "analysis/ci_seed", QStringLiteral("18446744073709551616"), ci_seed, "1" },
        { "analysis/ci_seed", QStringLiteral("-1"), ci_seed, "1" },
        { "analysis/ci_seed", -5, ci_seed, "1" },
        { "analysis/ci_seed", 42, ci_seed, "42" },
        { "analysis/ci_seed", QStringLiteral("7x"), ci_seed, "1" },
        // Byte strings only.
        { "window/geometry", QByteArray("\x01\x02", 2), geometry, "0102" },
        { "window/geometry", QStringLiteral("0102"), geometry, "none" },
    };
    for (const ReadCase &c : cases) {
        // Clearing for every row keeps the cases independent; several rows use the same key, and
        // the rows without a stored value need it to be absent.
        clear_store();
        // An invalid variant writes nothing, which is how a row asks for the default of a missing
        // key.
        if (c.stored.isValid())
            raw_store().setValue(QString::fromLatin1(c.key), c.stored);
        // Built after the value is in place, so the case holds even if a Settings object were to
        // read its values on construction.
        const Settings settings;
        EXPECT_EQ(c.getter(settings), QString::fromUtf8(c.expected))
            << c.key << " stored as " << c.stored.toString().toStdString();
    }
}

// Reads the store directly after the setters, because a getter would apply its own rules and could
// hide a wrong stored form.
TEST(Settings, SettersStoreValueTextsAndSnappedScale)
{
    clear_store();
    {
        Settings settings;
        // 125 is 12.5 tens; the half goes to the even 12, so 120 is what reaches the store.
        settings.set_demo_font_scale(125);
        settings.set_demo_theme(ThemeName::DARK);
        settings.set_indicator(IndicatorName::EMBER);
        settings.set_splitter_sizes({ 120, 880 });
    }
    // Opened after the block has ended, when the Settings object that wrote the values is gone.
    QSettings raw = raw_store();
    EXPECT_EQ(raw.value("demo/font_scale").toInt(), 120);
    EXPECT_EQ(raw.value("demo/appearance_theme").toString(), QStringLiteral("Dark"));
    EXPECT_EQ(raw.value("appearance/indicator").toString(), QStringLiteral("Ember"));
    EXPECT_EQ(raw.value("window/splitter_sizes").toStringList(),
        (QStringList { QStringLiteral("120"), QStringLiteral("880") }));
    // The round trip through a new Settings object shows that the getter accepts the form the
    // setter writes.
    EXPECT_EQ(join_sizes(Settings().splitter_sizes()), QStringLiteral("[120,880]"));
}

// Setters and getters treat bad numbers differently: a setter moves the value to the nearest
// limit, while a getter gives the default for a value out of range. Setting 50 replicates
// therefore reads back as 100, although a stored 50 would read as 1000.
TEST(Settings, IntervalSettersClampAndKeepEverySeed)
{
    clear_store();
    {
        Settings settings;
        settings.set_ci_replicates(50);
        settings.set_ci_level(99.95);
        // The largest 64-bit seed is the hard case: a double would round it, and a signed integer
        // would turn it into -1, which reads as the default 1.
        settings.set_ci_seed(0xFFFFFFFFFFFFFFFFULL);
    }
    const Settings s;
    EXPECT_EQ(s.ci_replicates(), 100);
    EXPECT_EQ(s.ci_level(), 99.9);
    EXPECT_EQ(s.ci_seed(), 0xFFFFFFFFFFFFFFFFULL);
    // Each statement here makes its own temporary Settings, so the values have to travel through
    // the store and cannot come from a member of one object.
    Settings().set_ci_replicates(250000);
    Settings().set_ci_level(12.0);
    EXPECT_EQ(Settings().ci_replicates(), 100000);
    EXPECT_EQ(Settings().ci_level(), 80.0);
}

// The defaults of the demo keys and of the main appearance keys are separate: the demo theme
// starts as Light, the main theme as Aqua. Changing one default must not move the other.
TEST(Settings, EmptyStoreGivesTheDefaults)
{
    clear_store();
    const Settings s;
    EXPECT_EQ(s.demo_theme(), ThemeName::LIGHT);
    EXPECT_EQ(s.demo_language(), QStringLiteral("English"));
    EXPECT_EQ(s.demo_font_scale(), 100);
    EXPECT_EQ(s.theme(), ThemeName::AQUA);
    EXPECT_EQ(s.indicator(), IndicatorName::MARINE);
    EXPECT_EQ(s.display_scale(), 100);
    EXPECT_EQ(s.font_family(), QStringLiteral("Calibri"));
    EXPECT_EQ(s.text_size(), 10);
    EXPECT_EQ(s.aspect_ratio(), QStringLiteral("Auto"));
    EXPECT_EQ(s.language(), QStringLiteral("English"));
    EXPECT_TRUE(s.indicators_enabled());
    EXPECT_EQ(s.default_browse_path(), QString());
    // Only the end of the path is fixed, since the folder above it depends on the user's
    // environment.
    EXPECT_TRUE(s.default_dataset_path().endsWith(QStringLiteral("/Saved Datasets")));
    EXPECT_FALSE(s.window_geometry().has_value());
}

// Writes the settings file as text or bytes, bypassing QSettings, to cover contents that no setter
// would produce.
TEST(Settings, HandEditedAndCorruptStoreFilesReadWithoutFailing)
{
    // Counts the files written. It is added to the time stamp, so that two writes within one clock
    // tick still get different stamps, 61 and then 62 seconds ahead, and the cached content is not
    // taken for current.
    static int generation = 0;
    // Returns nothing because the fatal assertions inside need a void function. A failed one
    // leaves only this lambda; the test itself goes on with its checks.
    const auto write_store_file = [](const QByteArray &content) {
        clear_store();
        const QString path = raw_store().fileName();
        // The folder may not exist yet on a fresh account, and opening the file would not create
        // it.
        QDir().mkpath(QFileInfo(path).path());
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(content);
        // Closing flushes the bytes before the stamp is set; a later flush would overwrite the
        // stamp with the current time. The file is then opened again because setting its time
        // needs an open file, in a mode that does not truncate it.
        file.close();
        // Qt caches the parsed file per process and reloads it on a changed time stamp.
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        file.setFileTime(QDateTime::currentDateTime().addSecs(60 + ++generation),
            QFileDevice::FileModificationTime);
    };

    // QSettings splits an unquoted value at its commas, so the font family arrives as a list and
    // has to become one text again, while the sizes arrive as the texts 10 and 20. The scale
    // "large" and the text size 12.5 are not integers and fall back to 100 and 10.
    write_store_file("[demo]\nfont_scale=large\nlanguage=Japanese\nappearance_theme=Dark\n"
                     "[appearance]\ntext_size=12.5\nfont_family=Noto, Sans\n"
                     "[window]\nsplitter_sizes=10, 20\n");
    {
        const Settings s;
        EXPECT_EQ(s.demo_font_scale(), 100);
        EXPECT_EQ(s.demo_language(), QStringLiteral("Japanese"));
        EXPECT_EQ(s.demo_theme(), ThemeName::DARK);
        EXPECT_EQ(s.text_size(), 10);
        EXPECT_EQ(s.font_family(), QStringLiteral("Noto, Sans"));
        EXPECT_EQ(join_sizes(s.splitter_sizes()), QStringLiteral("[10,20]"));
    }

    // Repeatable garbage: 7919 is odd, so the formula runs through all 256 byte values before it
    // repeats, and 4096 bytes hold each of them 16 times, zero bytes and line breaks included.
    QByteArray garbage;
    for (int i = 0; i < 4096; ++i)
        garbage.append(static_cast<char>((i * 7919 + 13) % 256));
    write_store_file(garbage);
    {
        const Settings s;
        EXPECT_EQ(s.demo_font_scale(), 100);
        EXPECT_EQ(s.demo_language(), QStringLiteral("English"));
        EXPECT_EQ(s.theme(), ThemeName::AQUA);
        EXPECT_EQ(s.text_size(), 10);
    }
    // Leaves no corrupt file behind for whatever reads the store next.
    clear_store();
}

// Unlike the getter, this function clamps to 90..200 instead of falling back to the default: 84
// rounds to 80 and is raised to 90, 206 rounds to 210 and is lowered to 200.
TEST(Settings, SnapDemoFontScaleRoundsTenthsHalfToEvenAndClamps)
{
    // 105 is 10.5 tens and goes to the even 10, 135 is 13.5 tens and goes to 14. 105.7 gives 100
    // and not 110, which fits dropping the fraction before rounding. 1e12 does not fit in a 32-bit
    // integer, so it must be bounded before any such conversion.
    const std::vector<std::pair<double, int>> cases = {
        { 95, 100 },
        { 105, 100 },
        { 115, 120 },
        { 125, 120 },
        { 84, 90 },
        { 206, 200 },
        { 105.7, 100 },
        { 134, 130 },
        { 135, 140 },
        { -50, 90 },
        { 1e12, 200 },
        { 100, 100 },
    };
    for (const auto &[input, expected] : cases)
        EXPECT_EQ(snap_demo_font_scale(input), expected) << input;
}

// The two names make up the path of the settings file, so changing either would make the
// application look for its settings in another place.
TEST(Settings, IdentityOfAnOrdinaryRun)
{
    EXPECT_FALSE(QA_MODE);
    EXPECT_EQ(APP_NAME, QStringLiteral("Norvessa"));
    EXPECT_EQ(ORG_NAME, QStringLiteral("Norvessa"));
    EXPECT_EQ(APP_VERSION, QStringLiteral("1.02p"));
    // Organisation as folder and application as file with the ending .conf is the native QSettings
    // layout on Unix.
    EXPECT_TRUE(raw_store().fileName().endsWith(QStringLiteral("/Norvessa/Norvessa.conf")));
}

TEST(Settings, FolderFunctionsCreateTheirFolders)
{
    // The call itself creates the folder and its two subfolders, so it has to come before the
    // checks on the disk.
    const QString templates = templates_dir();
    EXPECT_TRUE(QFileInfo(templates + QStringLiteral("/transformation")).isDir());
    EXPECT_TRUE(QFileInfo(templates + QStringLiteral("/algorithm")).isDir());
    EXPECT_TRUE(templates.endsWith(QStringLiteral("/Norvessa/Saved Templates")));
    EXPECT_TRUE(QFileInfo(projects_dir()).isDir());
}
