// The Japanese of the readers', workflow's and writers' English messages: every message the
// sources can produce has a catalogue pattern, and a message is told in Japanese with its values
// exactly as the English has them.
#include "i18n/message_catalogue.h"
#include "message_sources.h"
#include "qt_printers.h"

#include <QRegularExpression>
#include <QSet>
#include <gtest/gtest.h>

using namespace norvessa;
using namespace norvessa::test;

namespace {

// Collects the names between braces, sorted and with repeats kept: "{b} of {a} and {b}" gives a,
// b, b. Two patterns therefore compare equal when they use the same names the same number of
// times, in whatever order. An empty pair of braces counts too, as an empty name.
QStringList placeholders(const QString &text)
{
    // Only letters, digits and underscores may stand between the braces, so text such as "{a b}"
    // is not taken for a placeholder.
    static const QRegularExpression field(QStringLiteral(R"(\{([A-Za-z0-9_]*)\})"));
    QStringList names;
    for (auto it = field.globalMatch(text); it.hasNext();)
        names << it.next().captured(1);
    // Sorting drops the order of the values but not their number: a value given twice in one
    // language and once in the other still shows as a difference.
    names.sort();
    return names;
}

// Makes a scanned pattern readable in a failure message: ANY, the mark that stands where a value
// goes, is printed as an ellipsis.
QString shown(const QString &pattern)
{
    // replace() edits in place, so it works on a copy and the site's own pattern stays as scanned.
    return QString(pattern).replace(ANY, QStringLiteral("…"));
}

// Hands out one list of the messages found in the sources, shared by the two catalogue tests that
// compare sources and patterns. It must not be changed by a caller, hence the const reference.
const std::vector<MessageSite> &sites()
{
    // Filled at the first call and kept until the program ends, because the test of the patterns
    // walks the list once for each catalogue entry and a new scan each time would read the whole
    // tree again. The scan reads the source folders at run time, so the tree has to be present
    // where the test runs.
    static const std::vector<MessageSite> found
        = scan_message_sites_under(QStringLiteral(NORVESSA_SOURCE_DIR),
            { QStringLiteral("src/core"), QStringLiteral("src/ui") });
    return found;
}

} // namespace

// The scanner reads this code base's ways of composing a message.
TEST(MessageSources, ScannerReadsTheWaysMessagesAreComposed)
{
    // A piece of source and the patterns expected from it, in the order the scanner finds them. An
    // empty list means that the scanner must find nothing.
    struct Case
    {
        const char *source;
        QStringList patterns;
    };
    // One mark for a value however it got into the text: %1, %L1 and a variable joined with + all
    // come out as this.
    const QString any(ANY);
    const Case cases[] = {
        { R"(throw Error(QStringLiteral("The file %1 could not be opened: %2.").arg(name, why));)",
            { "The file " + any + " could not be opened: " + any + "." } },
        { R"(throw Error(QStringLiteral("Prefix: ") + name + QStringLiteral(", expected 'X'"));)",
            { "Prefix: " + any + ", expected 'X'" } },
        { R"(throw Error(QStringLiteral("Two "
                                        "lines %L1.").arg(n));)",
            { "Two lines " + any + "." } },
        { R"(error_ = Error((bad ? QStringLiteral("Bad at ") : QStringLiteral("Odd at ")) + at(r));)",
            { "Bad at " + any, "Odd at " + any } },
        { R"(const Error not_saved(QStringLiteral("Could not save as %1.").arg(f));)",
            { "Could not save as " + any + "." } },
        { R"(throw Error(group->name + QStringLiteral(" is flat. // not a comment")); // comment)",
            { any + " is flat. // not a comment" } },
        { R"(throw Error(QStringLiteral("100% sure %1 stays"));)", { "100% sure %1 stays" } },
        { R"(throw Error(QStringLiteral("Dash \u2013 here"));)", { "Dash – here" } },
        // Digit separators and character literals do not end or start a string.
        { R"(int n = 1'048'576; char q = '"'; throw Error(QStringLiteral("After %1").arg(n));)",
            { "After " + any } },
        // Forwarded messages carry no words of their own; their sources are read where made.
        { R"(throw Error(open_failure(errno_reason(code))); throw Error(message);)", {} },
        { R"(damaged(QStringLiteral("holds %1 items").arg(n)); reader.fail(QStringLiteral("no"));)",
            { "holds " + any + " items" } },
        { R"(QString open_failure(const QString &r) { return QStringLiteral("Cannot open: %1.").arg(r); })",
            { "Cannot open: " + any + "." } },
        { R"(QString zip_reason(int c) { switch (c) { case 1: return QStringLiteral("gone"); }
             return QString::fromUtf8(strerror(c)); })",
            { "gone" } },
    };
    for (const Case &c : cases) {
        QStringList found;
        // The snippet is scanned from memory under a made-up file name; no file of that name is
        // needed.
        for (const MessageSite &site :
            scan_message_sites(QStringLiteral("x.cpp"), QString::fromUtf8(c.source)))
            found << site.pattern;
        // Comparing the lists whole also checks order and number, so a pattern found twice or one
        // too many fails as a missing one does.
        EXPECT_EQ(found, c.patterns) << c.source;
    }
}

// Goes from the sources to the catalogue: a message added to the sources without a translation
// fails here. The test after it goes the other way, from the catalogue to the sources.
TEST(MessageCatalogue, EveryMessageOfTheSourcesHasAJapanesePattern)
{
    // With an empty list the loop below would check nothing and pass, for instance after a wrong
    // source path. At least 61 sites must be found before its result counts, and ASSERT ends the
    // test if they are not.
    ASSERT_GT(sites().size(), 60u)
        << "the scanner found too few messages to be reading the sources";
    for (const MessageSite &site : sites()) {
        // A fragment is a part set into a sentence, such as the reason a file could not be opened.
        // It is looked up among the phrases only, and a whole message among the sentences only, so
        // an entry in the wrong table does not count as a translation.
        const auto &table = site.fragment ? message_phrases() : message_sentences();
        const bool covered
            = std::any_of(table.begin(), table.end(), [&](const MessageTranslation &entry) {
                  // The site's pattern is the one from the sources, with ANY for its values; the
                  // entry has named placeholders instead. pattern_covers() has to bring the two
                  // notations together, so they are not compared as plain strings.
                  return pattern_covers(site.pattern, QString::fromUtf8(entry.english));
              });
        // EXPECT lets the loop go on, so one run names all the messages that still lack a pattern.
        EXPECT_TRUE(covered) << site.file.toStdString() << (site.fragment ? " phrase: " : ": ")
                             << shown(site.pattern).toStdString();
    }
}

// Each pattern carries exactly its English placeholders, and each is made somewhere: a pattern
// nobody produces any more would hide that its message changed. Japanese may order the values
// differently, so the names are compared as a set; the examples below catch a value misplaced.
TEST(MessageCatalogue, PatternsKeepTheirPlaceholdersAndAreAllInUse)
{
    // The same checks run on the sentences first and then on the phrases.
    for (const bool fragment : { false, true }) {
        // Begun anew for each table: the same English may be both a sentence and a phrase, but may
        // not stand twice in one table.
        QSet<QString> seen;
        for (const MessageTranslation &entry : fragment ? message_phrases() : message_sentences()) {
            const QString english = QString::fromUtf8(entry.english);
            const QString japanese = QString::fromUtf8(entry.japanese);
            EXPECT_FALSE(seen.contains(english)) << entry.english << " listed twice";
            seen.insert(english);
            // Trimmed first, so a translation of nothing but spaces counts as empty.
            EXPECT_FALSE(japanese.trimmed().isEmpty()) << entry.english;
            EXPECT_EQ(placeholders(japanese), placeholders(english)) << entry.english;
            // The kind must agree as well as the words: a phrase is not held to be in use because
            // a whole message happens to read the same.
            const bool made
                = std::any_of(sites().begin(), sites().end(), [&](const MessageSite &site) {
                      return site.fragment == fragment && pattern_covers(site.pattern, english);
                  });
            EXPECT_TRUE(made) << "no source makes: " << entry.english;
        }
    }
}

namespace {

// A message as the program would produce it, with its values filled in, and the Japanese expected
// for it. Both are UTF-8 and go through QString::fromUtf8() before use.
struct Told
{
    const char *english;
    const char *japanese; // empty: no pattern fits
};

// Two tests share these examples: one checks each translation, the other that each sentence with
// several values has an example here. A new catalogue sentence with two or more placeholders
// therefore needs an entry whose values all differ, and taking an entry out can fail the second
// test even though the translations are right.
const std::vector<Told> &told()
{
    static const std::vector<Told> cases = {
        { "Non-numeric spectral value at row 12, column 3.",
            "12 行目、3 列目のスペクトル値が数値ではありません。" },
        // Group names are copied as they are, braces and regular-expression signs included.
        { "Leaf {count} (.*) contains a scan with no variation across the selected SNV range, so "
          "it "
          "cannot be normalised. Deselect that group or choose a different range.",
            "サンプル群 Leaf {count} (.*) には、選択した SNV 範囲で値がまったく変化しないスキャンが"
            "あるため、正規化できません。この群の選択を外すか、別の範囲を選んでください。" },
        // The specific operation before the general pattern.
        { "Average requires two or more selected rows.",
            "平均には、2 つ以上の行を選択してください。" },
        { "Mean requires two or more selected rows.",
            "Mean には、2 つ以上の行を選択してください。" },
        // Phrases set into a sentence are translated in turn; an unknown one stays English.
        { "The workbook is damaged: its part xl/worksheets/sheet1.xml ends before its XML is "
          "complete.",
            "ワークブックが破損しています: パーツ xl/worksheets/sheet1.xml は XML "
            "の途中で終わっています。" },
        { "The workbook is damaged: its part xl/styles.xml is not well-formed XML (Opening and "
          "ending tag mismatch, line 7).",
            "ワークブックが破損しています: パーツ xl/styles.xml は正しい形式の XML ではありません "
            "(Opening and ending tag mismatch、7 行目)。" },
        { "The workbook book.xlsx could not be opened: permission to read it was denied.",
            "ワークブック book.xlsx を開けませんでした: 読み取りの権限がありません。" },
        { "The workbook book.xlsx could not be opened: input/output error.",
            "ワークブック book.xlsx を開けませんでした: input/output error。" },
        { "The MicroNIR file scan.sam is cut short: its header announces 250 values after it, "
          "but the file holds only 120.",
            "MicroNIR ファイル scan.sam は途中で切れています。ヘッダーでは後に 250 個の値が続くと"
            "されていますが、ファイルには 120 個しかありません。" },
        { "The workbook part xl/styles.xml nests its XML elements more than 256 levels deep, more "
          "than Norvessa reads.",
            "ワークブックのパーツ xl/styles.xml は XML 要素の入れ子が 256 階層を超えており、"
            "Norvessa が読み込める深さを超えています。" },
        { "The workbook names sheet number 3 as its active sheet, but it holds only 2 sheets.",
            "ワークブックは 3 番目のシートをアクティブシートとしていますが、シートは 2 "
            "枚しかありません。" },
        { "The workbook names sheet number 2 as its active sheet, but it holds only 1 sheet.",
            "ワークブックは 2 番目のシートをアクティブシートとしていますが、シートは 1 "
            "枚しかありません。" },
        // Why a write failed, in the program's words.
        { "Could not write /data/out.csv: the drive is read-only",
            "/data/out.csv に書き込めませんでした: ドライブが読み取り専用です" },
        { "Could not write /data/out.xlsx: there is no space left on the drive",
            "/data/out.xlsx に書き込めませんでした: ドライブの空き容量がありません" },
        { "Could not write /data/out.png: permission to write there was denied",
            "/data/out.png に書き込めませんでした: そこに書き込む権限がありません" },
        { "Could not write /data/a.txt/out.csv: a part of the path is not a folder",
            "/data/a.txt/out.csv に書き込めませんでした: "
            "パスの途中にフォルダーでないものがあります" },
        { "Could not write /data/nnnn.json: the file name is too long",
            "/data/nnnn.json に書き込めませんでした: ファイル名が長すぎます" },
        { "Could not write /data/out.xlsx: a folder of that name is in the way",
            "/data/out.xlsx に書き込めませんでした: 同じ名前のフォルダーがあります" },
        { "Could not write /gone/out.csv: the folder does not exist",
            "/gone/out.csv に書き込めませんでした: フォルダーが見つかりません" },
        // File names with the separators of the pattern in them.
        { "Could not write /tmp/a: b/out.csv: Permission denied",
            "/tmp/a に書き込めませんでした: b/out.csv: Permission denied" },
        { "The file a.b.c could not be opened: No such file or directory.",
            "ファイル a.b.c を開けませんでした: No such file or directory。" },
        // Messages with two values, each distinct, so that a pattern giving one value the
        // other's place shows.
        { "The file a.csv could not be read: no such device.",
            "ファイル a.csv を読み取れませんでした: no such device。" },
        { "Insufficient data: 7 doubles, expected >= 19",
            "データが足りません: 数値が 7 個しかありません (19 個以上必要です)" },
        { "Metadata header in column 5 must begin with a letter: 9x",
            "5 列目のメタデータ見出しは、英字で始まる必要があります: 9x" },
        { "Non-finite spectral value at row 8, column 4.",
            "8 行目、4 列目のスペクトル値が有限の数値ではありません。" },
        { "The workbook is damaged: its part xl/styles.xml could not be read (bad bits).",
            "ワークブックが破損しています: パーツ xl/styles.xml を読み取れませんでした (bad "
            "bits)。" },
        { "The workbook part xl/worksheets/sheet1.xml inflates to more than 512 MiB, more than "
          "Norvessa reads from one part.",
            "ワークブックのパーツ xl/worksheets/sheet1.xml は展開すると 512 MiB を超え、Norvessa "
            "が 1 つのパーツから読み取る量を超えています。" },
        { "The worksheet lists row 3 after row 9; its rows are out of order.",
            "ワークシートで 3 行目が 9 行目の後に記録されており、行の順序が正しくありません。" },
        { "The worksheet refers to shared string number 14, but the workbook holds only 6.",
            "ワークシートが 14 番目の共有文字列を参照していますが、ワークブックには 6 "
            "個しかありません。" },
        { "The MicroNIR file is cut short: its header announces 250 values after it, but the "
          "file holds only 120.",
            "MicroNIR ファイルは途中で切れています。ヘッダーでは後に 250 個の値が続くとされて"
            "いますが、ファイルには 120 個しかありません。" },
        { "The MicroNIR file big.sam is larger than 64 MiB, far larger than any scan, so Norvessa "
          "does not open it.",
            "MicroNIR ファイル big.sam は 64 MiB を超えており、どのスキャンよりもはるかに大きいた"
            "め、Norvessa では開きません。" },
        { "The workbook part xl/sharedStrings.xml holds more than 5,000,000 XML elements, more "
          "than Norvessa reads from one part.",
            "ワークブックのパーツ xl/sharedStrings.xml には XML 要素が 5,000,000 個を超えて含まれ"
            "ており、Norvessa が 1 つのパーツから読み込める数を超えています。" },
        { "The workbook part xl/workbook.xml holds an XML tag longer than 4,096 bytes, more than "
          "Norvessa reads.",
            "ワークブックのパーツ xl/workbook.xml には 4,096 バイトを超える XML "
            "タグがあり、Norvessa が読み込める長さを超えています。" },
        { "The workbook part xl/sharedStrings.xml holds a run of text longer than 32 MiB, more "
          "than Norvessa reads in one piece.",
            "ワークブックのパーツ xl/sharedStrings.xml には 32 MiB "
            "を超える一続きのテキストがあり、Norvessa が一度に読み込める長さを超えています。" },
        { "The workbook part xl/styles.xml holds more than 1,000 number formats, more than "
          "Norvessa reads.",
            "ワークブックのパーツ xl/styles.xml には表示形式が 1,000 個を超えて含まれており、"
            "Norvessa が読み込める数を超えています。" },
        { "The workbook part xl/styles.xml holds a number format code longer than 255 "
          "characters, which no workbook needs.",
            "ワークブックのパーツ xl/styles.xml には 255 文字を超える表示形式コードがあります。"
            "通常のワークブックにこの長さのコードは必要ありません。" },
        { "The workbook part xl/styles.xml holds more than 65,000 cell formats, more than "
          "Norvessa reads.",
            "ワークブックのパーツ xl/styles.xml にはセルの書式が 65,000 個を超えて含まれており、"
            "Norvessa が読み込める数を超えています。" },
        { "Could not write /data/out.xlsx: No space left on device",
            "/data/out.xlsx に書き込めませんでした: No space left on device" },
        // A file of a series named before its own message, and an axis told in turn.
        { "Basalt-2.sam: Invalid format magic: 'ABCD', expected 'MNIR'",
            "Basalt-2.sam: ファイル形式の識別子が正しくありません: 'ABCD' ('MNIR' "
            "であるはずです)" },
        { "Basalt-2.sam: Something no reader says.", "" },
        { "A series holds at most 100000 files; this one has 100001.",
            "1 つのシリーズに含められるファイルは 100000 個までですが、このシリーズには 100001 "
            "個あります。" },
        { "B.sam has 100 wavelengths from 908 to 1676 nm, but A.sam has 1 wavelength at 908 nm; "
          "every file of a series must share one wavelength axis.",
            "B.sam の波長軸は 908〜1676 nm の 100 点ですが、A.sam の波長軸は 908 nm の 1 点"
            "です。シリーズのファイルはすべて同じ波長軸をもつ必要があります。" },
        // A name that holds a control character, and values SNV cannot normalise.
        { "The sample name in row 7 holds a control character (U+0001), which a sample name "
          "cannot hold.",
            "7 行目のサンプル名に制御文字 (U+0001) が含まれています。サンプル名には使えない文字"
            "です。" },
        { "The sample name in Basalt-1.sam holds a control character (U+0000), which a sample "
          "name cannot hold.",
            "Basalt-1.sam のサンプル名に制御文字 (U+0000) が含まれています。サンプル名には使えない"
            "文字です。" },
        { "SNV overflows: values too large to normalise in Basalt. Deselect that group or "
          "rescale the file's values.",
            "SNV がオーバーフローします: サンプル群 Basalt の値が大きすぎて正規化できません。"
            "この群の選択を外すか、ファイルの値を小さい桁に直してください。" },
        { "Not enough memory to process tiny.csv: 4,000,000 scans × 2 wavelengths.",
            "tiny.csv を処理するためのメモリが足りません: 4,000,000 スキャン × 2 波長。" },
        // Only whole messages match.
        { "Non-numeric spectral value at row 12, column 3. And more.", "" },
        { "Something no reader says.", "" },
        { "", "" },
    };
    return cases;
}

// The English pattern as an expression that captures each value.
QRegularExpression values_of(const QString &english)
{
    // Looks for placeholders after escaping, when {row} has become \{row\}; hence the doubled
    // backslashes. Letters, digits and underscores are not escaped, so the name itself is still
    // found.
    static const QRegularExpression field(QStringLiteral(R"(\\\{[A-Za-z0-9_]*\\\})"));
    // Escaped before the placeholders are replaced, so that full stops and parentheses of the
    // message stand for themselves. In the other order the capture groups would be escaped too and
    // match nothing but their own signs.
    QString expression = QRegularExpression::escape(english);
    // A value is one or more characters of any kind but a line break, so this is looser than a
    // number or a file name: it can take in the separators of the sentence.
    expression.replace(field, QStringLiteral("(.+)"));
    // Anchored at both ends, so a sentence is not recognised inside a longer message that merely
    // contains it.
    return QRegularExpression(QRegularExpression::anchoredPattern(expression));
}

} // namespace

// Compares the whole Japanese text, so a lost value, a changed digit or a wrong space fails as a
// wrong word does.
TEST(MessageCatalogue, MessagesAreToldInJapaneseWithTheirValuesAsTheyStand)
{
    // Where the table has an empty string, japanese_message() must give empty text, which is how
    // it says that no pattern fits. A null QString equals an empty one, so either will do.
    for (const Told &c : told())
        EXPECT_EQ(japanese_message(QString::fromUtf8(c.english)), QString::fromUtf8(c.japanese))
            << c.english;
}

// A sentence with two or more values is told above with every value different, so a Japanese
// pattern that puts one value in the other's place cannot pass.
TEST(MessageCatalogue, EverySentenceWithSeveralValuesIsToldWithDistinctValues)
{
    // Covers the sentences only; the phrases are not asked for an example here.
    for (const MessageTranslation &entry : message_sentences()) {
        const QString english = QString::fromUtf8(entry.english);
        // With no value or a single one there is nothing to be exchanged, so such a sentence needs
        // no example.
        if (placeholders(english).size() < 2)
            continue;
        const QRegularExpression pattern = values_of(english);
        bool told_once = false;
        for (const Told &c : told()) {
            // Each example is tried against the pattern, so the table does not have to say which
            // sentence an entry belongs to.
            const auto match = pattern.match(QString::fromUtf8(c.english));
            // An entry without Japanese shows that a message is refused, so it cannot vouch for a
            // translation even if the loose expression fits: "row 12, column 3. And more." can be
            // read as having "3. And more" for its column.
            if (!match.hasMatch() || QString::fromUtf8(c.japanese).isEmpty())
                continue;
            // The first captured text is the whole message; leaving it out keeps just the values,
            // such as 12 and 3 for row 12, column 3.
            const QStringList values = match.capturedTexts().mid(1);
            // A set drops repeats, so equal sizes mean that all values differ: 12 and 3 give 2 and
            // 2, while row 5, column 5 would give 1 against 2. One such example is enough, and the
            // "or" keeps it when a later one repeats a value.
            told_once = told_once || QSet<QString>(values.begin(), values.end()).size()
                    == values.size();
        }
        EXPECT_TRUE(told_once) << "no example with distinct values for: " << entry.english;
    }
}
