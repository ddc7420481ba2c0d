/*
 * Holds the help texts in English and Japanese and turns a topic key and a language name into a
 * DemoInfoTopic. The texts sit in one constant table as plain C strings; demo_info_topic finds the
 * row, picks the language and makes QStrings of it, so callers never touch the table itself. The
 * topic carries a relative help path, which help_url() completes, and open_help_address passes
 * such a complete address to the desktop. Nothing here changes at run time, so the two functions
 * can be called in any order.
 */
#include "dialogs/info_topics.h"

#include "i18n/localization.h"

#include <QDesktopServices>

namespace norvessa {

namespace {

// One row of the table, with a text and its translation side by side. The members are bare
// pointers to string literals, which lets the whole table be constexpr and keeps the texts alive
// as long as the program. The rows give their strings by position, without member names, so
// swapping two members here would still compile but would mix up the texts.
struct TopicText
{
    // Compared whole and with regard to case. It must be spelled as in DEMO_INFO_TOPIC_KEYS: a key
    // listed there without a row here would give a topic with empty texts. It is read as Latin-1,
    // so keep it ASCII.
    const char *key;
    // Serves both languages. It has no leading slash, because the base address already ends with
    // one and the two are joined as they stand.
    const char *help_path;
    // Read as UTF-8, like the other texts, even in English: "Classic-12 Aquagram®" has a sign
    // outside ASCII.
    const char *title_en;
    // Written as adjacent literals that the compiler joins with nothing in between. The space at
    // the end of a fragment, or the "\n\n" that ends a paragraph, therefore has to stand inside
    // the quotes, or two words or paragraphs run together.
    const char *body_en;
    const char *title_ja;
    // Broken wherever the source line is full. Japanese needs no space at such a break, so a
    // fragment ends in one only next to Latin words or signs.
    const char *body_ja;
};

// The rows follow the order of DEMO_INFO_TOPIC_KEYS, but the lookup goes by key, so the order has
// no effect on it. The texts spell out limits and defaults, such as 100 to 100,000 replicates and
// a 95 % level, and nothing derives them from the program's constants: when such a value changes,
// both languages have to be edited by hand.
constexpr TopicText TOPICS[] = {
    { "introduction", "", "About Aquaphotomics",
        "Norvessa — Reading the language of water in spectra.\n\n"
        "Aquaphotomics studies how light and matter interact, above all the spectral patterns "
        "of water, to help describe the state of a system.\n\n"
        "A defined perturbation, or a comparison of defined conditions, is followed by the "
        "measurement of a light-absorbance spectrum. A validated analysis method then examines "
        "the patterns that go with the states of the system.\n\n"
        "The Preview is an educational visualization tool. It is not a medical diagnostic "
        "tool.",
        "アクアフォトミクスについて",
        "Norvessa — スペクトルにある水の言葉を読み解く。\n\n"
        "アクアフォトミクスは、光と物質の相互作用、とりわけ水に関わるスペクトルのパターンを調べ、"
        "系の状態を記述する手がかりとする学問です。\n\n"
        "定めた摂動を与えるか、定めた条件どうしを比較したうえで、吸光度スペクトルを測定します。"
        "続いて、検証済みの解析手法で、系の状態に結びつくパターンを調べます。\n\n"
        "プレビュー版は教育用の可視化ツールであり、医療診断のためのツールではありません。" },
    { "input", "getting-started/#open-a-file", "Open a MicroNIR data file",
        "The Preview reads prepared MicroNIR .sam files, vendor CSV files and vendor XLSX "
        "files. It does not connect to or control a live MicroNIR device.\n\n"
        "You choose the sample groups after the file is opened. Groups left unchecked do not "
        "contribute to the result.",
        "MicroNIR データファイルを開く",
        "プレビュー版は、MicroNIR .sam ファイル、ベンダー CSV ファイル、ベンダー XLSX "
        "ファイルを読み込みます。稼働中の MicroNIR 装置への接続や装置の操作は行いません。\n\n"
        "サンプル群はファイルを開いた後に選択します。チェックしなかったサンプル群は結果に"
        "含まれません。" },
    { "recipe", "user-guide/#operations", "Preview workflow",
        "After selecting groups, choose Full range, First overtone (1300–1600 nm) or "
        "Combination (1100–1300 nm) SNV. The first-overtone window takes every measured point "
        "between 1298 and 1601 nm, so which wavelengths fall in it depends on the instrument's "
        "wavelength grid.\n\n"
        "SNV is applied to every selected scan. Then each wavelength is standardized across "
        "every scan in the file as (value − mean) / SD, before the selected repeats are "
        "averaged.\n\n"
        "Average, Add and Subtract rows may follow. Average and Add each combine two or more "
        "checked groups; Subtract adjusts any number of checked groups against one baseline "
        "group, with one result per adjusted group. Manual preprocessing and WAMACS editing are "
        "not available.\n\n"
        "One or more prepared or derived rows go into the fixed Classic-12 result. Several rows "
        "become several radar lines, the table reports their overall mean, and the CSV and XLSX "
        "exports report each plotted line separately.",
        "プレビュー版ワークフロー",
        "サンプル群を選択したら、SNV の範囲として全範囲、第1倍音 (1300–1600 nm)、結合音 "
        "(1100–1300 nm) のいずれかを選びます。第1倍音の範囲には 1298 nm から 1601 nm までの"
        "すべての測定点が入るため、どの波長が含まれるかは装置の波長グリッドによって決まります。\n\n"
        "SNV は選択したすべてのスキャンに適用されます。続いて、選択した繰り返し測定を平均する前に、"
        "ファイル内のすべてのスキャンにわたって各波長を (値 − 平均) / SD で標準化します。\n\n"
        "その後、平均・加算・減算の行を作成できます。平均と加算は、チェックした 2 つ以上の"
        "サンプル群をそれぞれ 1 つにまとめます。減算は、チェックした各サンプル群 (数はいくつでも) "
        "から 1 つのベースライン群を差し引き、群ごとに 1 つの結果を作ります。手動の前処理や "
        "WAMACS の編集はできません。\n\n"
        "前処理済みの行や派生した行を 1 つ以上、固定の Classic-12 結果に使います。複数の行は"
        "レーダーチャートの複数の線になり、表にはそれらの全体平均が示され、CSV と XLSX のエクスポートには"
        "描いた線がそれぞれ別に記録されます。" },
    { "aquagram", "user-guide/#reading-the-aquagram", "Classic-12 Aquagram®",
        "An Aquagram® is a visual summary of the selected water matrix coordinates. After its "
        "workflow has run, the Preview shows the fixed Classic-12 WAMACS visualization.\n\n"
        "Interpreting it needs appropriate scientific context. The visualization is not a "
        "medical diagnosis.",
        "Classic-12 Aquagram®",
        "Aquagram® は、選択した水マトリックス座標を視覚的にまとめたものです。プレビュー版は、"
        "ワークフローの実行後に固定の Classic-12 WAMACS 可視化を表示します。\n\n"
        "解釈には適切な科学的文脈が必要です。この可視化は医療診断ではありません。" },
    { "results", "user-guide/#overall-mean-table", "Classic-12 result table",
        "The fixed table lists the Classic-12 WAMACS assignments, the target wavelengths, the "
        "measured wavelengths and the overall mean absorbance across the selected processed "
        "rows.\n\n"
        "It supports a transparent review of the displayed Aquagram®. It is not a general "
        "modelling or diagnosis tool.",
        "Classic-12 結果表",
        "この固定の表には、Classic-12 WAMACS の帰属、基準波長、測定波長、そして選択した処理済み"
        "行全体の平均吸光度が並びます。\n\n"
        "表示中の Aquagram® を透明性をもって確認するためのものであり、汎用のモデリングや診断の"
        "ツールではありません。" },
    { "intervals", "user-guide/#confidence-intervals", "Confidence intervals",
        "\"Show 95 % intervals\" draws each line's bootstrap confidence band under it, and the "
        "hover card, the overall mean table and the exports give the lower and upper values.\n\n"
        "A replicate resamples, within every group of the file (checked or not), that group's "
        "usable scans with replacement, as many as it has; runs the preprocessing on the "
        "resampled scans, so the file-wide standardization is recomputed; takes each group's "
        "mean; and rebuilds every derived row by its formula. A line's interval at a coordinate "
        "is the percentile interval of its replicate values, with the quantiles (100 − L) / 200 "
        "and 1 − (100 − L) / 200 taken by linear interpolation between order statistics, as "
        "numpy's quantile does by default.\n\n"
        "The resampling is SplitMix64 seeded with the seed: draws go group by group in the "
        "file's group order, replicate by replicate, scan by scan, and a draw x picks scan "
        "floor(u × n) of a group of n usable scans, with u = (x >> 11) × 2^−53. The same seed "
        "gives the same intervals here, in norvessa-aquagram --intervals and on every "
        "computer.\n\n"
        "A group of one scan has no interval, nor has any line built from it (\"n = 1: no "
        "interval\"). A coordinate of a derived row whose interval excludes 0 is marked with a "
        "filled point. Replicates (100 to 100,000, default 1,000), level (80 to 99.9 %, default "
        "95 %) and seed (default 1) are under Statistics in the settings.",
        "信頼区間",
        "「95 % 信頼区間を表示」をオンにすると、各線のブートストラップ信頼区間が線の下に帯として描かれ、"
        "ホバーカード、全体平均表、エクスポートに下限と上限が示されます。\n\n"
        "1 回の反復では、ファイル内のすべてのサンプル群 (チェックの有無を問わず) について、その群の"
        "使用可能なスキャンを同じ数だけ復元抽出します。抽出したスキャンに前処理を適用するため、"
        "ファイル全体の標準化も計算し直されます。続いて群ごとの平均をとり、派生した行をそれぞれの式で"
        "作り直します。ある座標での線の信頼区間は、反復値のパーセンタイル区間で、分位点 "
        "(100 − L) / 200 と 1 − (100 − L) / 200 を順序統計量の間の線形補間 (numpy の quantile の"
        "既定) で求めます。\n\n"
        "リサンプリングにはシードで初期化した SplitMix64 を使います。抽出は、ファイルのサンプル群の"
        "順に群ごと、反復ごと、スキャンごとに行い、値 x は n 個のスキャンの群から floor(u × n) 番目を"
        "選びます (u = (x >> 11) × 2^−53)。同じシードなら、ここでも "
        "norvessa-aquagram --intervals でも、どのコンピューターでも同じ信頼区間になります。\n\n"
        "スキャンが 1 つの群と、その群から作った線には信頼区間がありません (「n = 1: 信頼区間なし」)。"
        "派生した行で信頼区間が 0 を含まない座標は、塗りつぶした点で示されます。反復回数 (100〜100,000、"
        "既定 1,000)、水準 (80〜99.9 %、既定 95 %)、シード (既定 1) は設定の「統計」で変更できます。" },
    { "spectra", "user-guide/#prepared-spectra", "Prepared spectra",
        "\"View spectra\" shows every plotted line over the whole wavelength grid. Raw is each "
        "prepared group's mean absorbance of its usable scans as read; SNV is the same after SNV "
        "over the chosen range alone; Prepared is the values after the whole recipe, as the "
        "Aquagram® reads them. A derived row is built at each stage from its operands by its own "
        "formula.\n\n"
        "\"Show spread of scans\" draws ±1 SD of a prepared group's scans around its mean: the "
        "sample standard deviation, with divisor n − 1 for n scans. Groups of one scan and "
        "derived rows have no spread. \"Show scans\" draws every usable scan thinly in its "
        "group's colour; scans that SNV cannot use are named in the dialog's note.\n\n"
        "The dashed markers stand at the channels the Aquagram® reads, labelled with their "
        "target wavelengths. The CSV export holds the lines at the shown stage, with an SD "
        "column per group while the spread is shown; norvessa-aquagram --spectra with "
        "--spectra-stage writes the same table.",
        "前処理済みスペクトル",
        "「スペクトルを表示」では、プロットした各線を波長範囲全体で表示します。生データは、各前処理済み"
        "サンプル群の使用可能なスキャンの平均吸光度 (読み込んだまま)、SNV 後は選択した範囲での SNV "
        "だけを適用した同じ平均、前処理後はレシピ全体を適用した値で、Aquagram® が読む値です。派生した"
        "行は、各段階で元の行からそれぞれの式で作ります。\n\n"
        "「スキャンのばらつきを表示」は、前処理済みサンプル群のスキャンの ±1 SD を平均の周りに描きます。"
        "n 個のスキャンの標本標準偏差で、除数は n − 1 です。スキャンが 1 つの群と派生した行には"
        "ばらつきがありません。「スキャンを表示」は、使用可能なすべてのスキャンを群の色で細く描きます。"
        "SNV で使えないスキャンはダイアログの説明に示されます。\n\n"
        "破線の目印は Aquagram® が読む測定チャンネルに立ち、基準波長で示されます。CSV 出力には表示中の"
        "段階の線が入り、ばらつきの表示中は群ごとの SD 列も入ります。norvessa-aquagram --spectra と "
        "--spectra-stage でも同じ表を書き出せます。" },
    { "exports", "tutorial/#export", "Export results",
        "The only exports are XLSX, CSV, PNG and JPG. They are available once a result has been "
        "generated, for a table or for the displayed Aquagram®.\n\n"
        "The first workflow step returns to the welcome screen, and opening another file "
        "replaces the current work. The Preview does not save projects.",
        "結果を出力",
        "エクスポートできるのは XLSX、CSV、PNG、JPG のみで、結果を作成した後に、表または表示中の "
        "Aquagram® について利用できます。\n\n"
        "ワークフローの最初の手順に戻ると開始画面が表示され、別のファイルを開くと現在の作業は"
        "置き換えられます。プレビュー版はプロジェクトを保存しません。" },
};

} // namespace

// Looks the key up row by row and copies the matching texts into new QStrings, so the caller may
// keep or change the result freely. For example, "exports" with "Japanese" takes title_ja and
// body_ja of the last row, while the help path is the one an English reader gets.
DemoInfoTopic demo_info_topic(const QString &key, const QString &language)
{
    // A plain scan is enough for so few rows. The first match returns, so a second row with the
    // same key would never be reached.
    for (const TopicText &topic : TOPICS) {
        // QLatin1String wraps the C string without copying it, so rows that don't match cost no
        // allocation.
        if (key != QLatin1String(topic.key))
            continue;
        // Only this exact spelling selects Japanese. Every other value, the empty string included,
        // falls back to English, so a caller needs no check of its own.
        const bool japanese = language == u"Japanese";
        // The order follows the members of DemoInfoTopic: key, title, body, help path. The texts
        // go through fromUtf8 because reading them as Latin-1 would garble the Japanese and signs
        // such as "−" and "®".
        return { key, QString::fromUtf8(japanese ? topic.title_ja : topic.title_en),
            QString::fromUtf8(japanese ? topic.body_ja : topic.body_en),
            QString::fromLatin1(topic.help_path) };
    }
    // The key is kept so that the caller can still tell what was asked for. With the help path
    // empty, help_url() on this topic still yields a usable address, the base one.
    return { key, {}, {}, {} };
}

// Expects a complete address with its scheme, such as help_url() or HELP_BASE_URL gives. A bare
// help_path would be a relative URL that names no site.
void open_help_address(const QString &address)
{
    // QUrl splits off the part after "#" as the fragment, so the anchor of a topic goes along to
    // the browser.
    QDesktopServices::openUrl(QUrl(address));
}

} // namespace norvessa
