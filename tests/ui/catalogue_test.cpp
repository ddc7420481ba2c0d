// The Japanese catalogue against the English sources of its keys, and lookups through it.
#include "catalogue_sources.h"
#include "i18n/catalogue.h"
#include "i18n/localization.h"
#include "qt_printers.h"

#include <QRegularExpression>
#include <QSet>
#include <gtest/gtest.h>

using namespace norvessa;
using norvessa::test::CATALOGUE_SOURCES;

namespace {

// Collects the names between braces and returns them sorted, with repeats kept, so two texts give
// equal lists when they use the same names equally often, in whatever order. "{total} 件中
// {selected} 件選択" gives selected, total, just as "{selected} of {total} selected" does.
QStringList placeholders(const QString &text)
{
    // A name is ASCII letters, digits and underscores. An empty pair of braces also matches, with
    // an empty name, while "{a b}" does not match at all. Being static, the pattern is built once
    // and shared by later calls.
    static const QRegularExpression field(QStringLiteral(R"(\{([A-Za-z0-9_]*)\})"));
    QStringList names;
    // The loop header has no step because next() in the body moves the iterator on.
    for (auto it = field.globalMatch(text); it.hasNext();)
        names << it.next().captured(1);
    // List comparison depends on order, and Japanese word order often moves a placeholder, so
    // without sorting a correct translation would fail.
    names.sort();
    return names;
}

const QString JA = QStringLiteral("Japanese");

} // namespace

// Checks each listed source on its own first, then compares the gathered keys with the catalogue's
// in both directions. The checks are EXPECTs, so one run reports every faulty key rather than
// stopping at the first.
TEST(Catalogue, EveryKeyIsTranslatedWithExactlyTheEnglishPlaceholders)
{
    QSet<QString> source_keys;
    for (const auto &source : CATALOGUE_SOURCES) {
        const QString key = QString::fromLatin1(source.key);
        // Has to come before the insert: the set silently absorbs a repeated key, and after the
        // insert every key would look like a repeat.
        EXPECT_FALSE(source_keys.contains(key)) << source.key << " listed twice";
        source_keys.insert(key);

        const QString japanese = demo_text(key, JA);
        // Trimming makes a translation of nothing but spaces count as empty.
        EXPECT_FALSE(japanese.trimmed().isEmpty()) << source.key;
        EXPECT_EQ(placeholders(japanese), placeholders(QString::fromUtf8(source.english)))
            << source.key << ": " << japanese.toStdString();
        // A stray brace would show up on screen as it stands.
        EXPECT_EQ(japanese.count(u'{'), japanese.count(u'}')) << source.key;
    }
    // Counts distinct keys, so it must be changed whenever a source is added or removed. A key
    // dropped from both the sources and the catalogue would leave the two differences below empty;
    // only this number notices it.
    EXPECT_EQ(source_keys.size(), 193);

    // Kept in a variable because begin and end below must come from the same list; two calls of
    // keys() would give iterators into two different temporaries.
    const QList<QString> catalogue_keys = japanese_catalogue().keys();
    const QSet<QString> catalogue_set(catalogue_keys.begin(), catalogue_keys.end());
    // One difference alone is not enough, as it is also empty when one set merely contains the
    // other. With one extra key in the catalogue, this check fails and the next still passes.
    EXPECT_EQ(catalogue_set - source_keys, QSet<QString>()) << "keys nobody shows";
    EXPECT_EQ(source_keys - catalogue_set, QSet<QString>()) << "keys without Japanese";
}

// The texts fixed by the product's language table, character for character (two spaces around
// the middle dots, en dashes, the U+2212 minus, ®).
TEST(Catalogue, FixedJapaneseTexts)
{
    // Templates are listed with their placeholders unfilled, since demo_text is given no values.
    // Adjacent literals join into one string, so the space that ends "{groups} " is part of the
    // expected text.
    const std::pair<const char *, const char *> fixed[] = {
        { "window_title", "Norvessa プレビュー版" },
        { "demo_edition", "プレビュー版" },
        { "tagline", "スペクトルにある水の言葉を読み解く。" },
        { "settings", "設定" },
        { "rail_result", "Classic-12 WAMACS" },
        { "chart_eyebrow", "AQUAGRAM — 12 WAMACS 座標" },
        { "export_heading", "エクスポート" },
        { "snv_first_overtone", "第1倍音 1300–1600" },
        { "standardization_note",
            "続いて、ファイル内のすべての測定値にわたって各波長を標準化します: (値 − 平均) / SD" },
        { "demo_1_title", "サンプル 1 — 自然系" },
        { "demo_2_title", "サンプル 2 — 水" },
        { "demo_1_description", "岩石・鉱物のスキャンを含む {count} 個のサンプル群。" },
        { "demo_2_description", "水源のスキャンを含む {count} 個のサンプル群。" },
        { "demo_1_description_unknown", "同梱のサンプルデータ。" },
        { "demo_2_description_unknown", "同梱のサンプルデータ。" },
        { "open_demo_accessible", "同梱の{title}を開く" },
        { "select_groups_intro",
            "{dataset} で {groups} "
            "個のサンプル群が見つかりました。すべての群を使う必要はありません。"
            "使用する群を選択してください。" },
        { "selected_of_total", "{total} 件中 {selected} 件選択" },
        { "subtract_caption", "{count} 件の結果を作成します: {outputs}" },
        { "create_row_subtract", "減算行を作成" },
        { "processed_heading", "Aquagram® 用の入力" },
        { "row_checkbox_accessible", "Aquagram® 用に {name} を選択" },
        { "selected_count", "{count} 件選択" },
        { "provenance",
            "{source}  ·  SNV 適用済み  ·  {count} 件の入力 — 元の群 {original} 件、処理済み "
            "{processed} 件" },
        { "repeat_count_warning",
            "繰り返し数の警告: 想定値は {expected}。{details} を確認してください。" },
        { "repeat_label_warning", "繰り返し番号の警告: {details}。" },
        { "duplicate_repeats", "重複 {numbers}" },
        { "missing_repeats", "欠番 {numbers}" },
        { "read_failed", "Norvessa はこのファイルを読み取れませんでした: {detail}" },
        { "generation_failed", "Norvessa は Aquagram® を作成できませんでした: {detail}" },
        { "input_error_detail", "入力データの形式または値を確認してください。" },
        { "export_error_detail", "出力先とファイルへのアクセス権を確認してください。" },
        { "export_failed", "出力に失敗しました: {detail}" },
        { "file_dialog_export", "{format} を出力" },
        { "file_filter_input", "MicroNIR データ (*.sam *.csv *.xlsx)" },
        { "file_filter_xlsx", "Excel ワークブック (*.xlsx)" },
        { "file_filter_csv", "CSV 表 (*.csv)" },
        { "file_filter_png", "PNG 画像 (*.png)" },
        { "file_filter_jpg", "JPEG 画像 (*.jpg)" },
        { "info_tooltip", "説明: {title}" },
        { "info_accessible", "説明を開く: {title}" },
        { "info_description", "{title} の説明を開く。" },
        { "help_website", "Norvessa Help を開く" },
        { "help_button", "Norvessa Help で詳しく見る" },
        { "help_accessible", "Norvessa Help を開く: {title}" },
        { "theme_light", "ライト" },
        { "theme_dark", "ダーク" },
        { "theme_aqua", "Aqua" },
        { "theme_accessible", "{theme} 外観を使用" },
        { "font_size_accessible", "{size}の文字サイズを使用" },
        { "close", "閉じる" },
        { "view_spectra", "スペクトルを表示" },
    };
    for (const auto &[key, japanese] : fixed)
        EXPECT_EQ(demo_text(QString::fromLatin1(key), JA), QString::fromUtf8(japanese)) << key;
}

TEST(Catalogue, JapaneseTemplatesAreFilledAndValuesStayLiteral)
{
    // One call of demo_format and its result. The English text is what the output is built from
    // when the language is English or the key is unknown; in the other Japanese cases it must
    // leave no trace in the output.
    struct Case
    {
        const char *key;
        const char *english;
        FormatValues values;
        const char *language;
        const char *expected;
    };
    // The values with braces catch filling one name after another over the whole text: putting in
    // outputs first and count second would turn "{count} − {outputs}" into "1 − {outputs}".
    const Case cases[] = {
        // Placeholders in another order than the English.
        { "selected_of_total", "{selected} of {total} selected",
            { { "selected", "3" }, { "total", "12" } }, "Japanese", "12 件中 3 件選択" },
        // A sample name that looks like a placeholder is shown as it stands.
        { "row_checkbox_accessible", "Select {name} for the Aquagram", { { "name", "{count}" } },
            "Japanese", "Aquagram® 用に {count} を選択" },
        { "row_checkbox_accessible", "Select {name} for the Aquagram", { { "name", "{count}" } },
            "English", "Select {count} for the Aquagram" },
        { "subtract_caption", "Creates {count} results: {outputs}",
            { { "count", "1" }, { "outputs", "{count} − {outputs}" } }, "Japanese",
            "1 件の結果を作成します: {count} − {outputs}" },
        { "info_tooltip", "{title}", { { "title", "Preview workflow" } }, "English",
            "Preview workflow" },
        // A key the catalogue does not know falls back to its English source in Japanese too.
        { "not_a_catalogue_key", "Plain {word}", { { "word", "English" } }, "Japanese",
            "Plain English" },
    };
    // Keys and language names are plain ASCII, so Latin-1 suffices for them. The expected texts
    // hold Japanese and the U+2212 minus and must be decoded as UTF-8.
    for (const Case &c : cases)
        EXPECT_EQ(demo_format(QString::fromLatin1(c.key), QString::fromLatin1(c.language),
                      QString::fromUtf8(c.english), c.values),
            QString::fromUtf8(c.expected))
            << c.key << " in " << c.language;
}
