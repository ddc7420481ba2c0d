/*
 * Turns a compile-time table of key and Japanese text pairs into a hash that maps a text key to
 * its Japanese wording. The table is plain constant data, so a wording is changed or added there
 * and the code below it stays as it is. The first request for the catalogue walks the table once
 * and decodes it into Qt strings; later requests get the same finished hash. Placeholders such as
 * {count} pass through as ordinary characters, because nothing here fills them in. Nor is a key
 * checked for being present or unique, so both depend on how the table is written and how the
 * result is looked up.
 */
#include "i18n/catalogue.h"

#include "i18n/localization.h"

namespace norvessa {

namespace {

// One row of the table. It is an aggregate of two pointers to string literals, which lets the
// whole table be constexpr: it needs no constructor calls at startup, and the literals live as
// long as the program, so nothing has to be freed. A long text may be split over several adjacent
// literals, which the compiler joins with nothing between them, so a space wanted at the join must
// stand inside one of the quotes, as in "provenance". The comma between key and text matters too:
// without it the two literals would merge into one long key and the text would be left null.
struct Entry
{
    // Plain ASCII, since it is decoded as Latin-1, one byte to one character. Lookups compare the
    // exact characters, including case, so renaming a key here means renaming it wherever it is
    // looked up. Forms for a count of one have keys of their own, such as "provenance_one" beside
    // "provenance", even where the Japanese is the same for both, so a change of wording has to be
    // made in both rows.
    const char *key;
    // UTF-8 bytes, so this source must be saved and compiled as UTF-8 for the decoding below to
    // give the intended characters. A placeholder's name in braces must stay untranslated, while
    // its position is free: "selected_of_total" puts {total} before {selected}.
    const char *japanese;
};

// Every Japanese text carries exactly the placeholders of the English source that its caller
// passes, though not always in the same order. Terms kept alike throughout: サンプル群 (sample
// group), 前処理, 標準化, 波長, エクスポート. The export buttons say 出力, as the export dialog's
// title and failure do, because they stand right after the エクスポート label in a row that
// must fit the narrowest window. "Process rows" is 行の演算: the step averages, adds and subtracts
// rows; Subtract's "adjust" is 差し引く, what it does to each checked group.
constexpr Entry ENTRIES[] = {
    // Window and rail.
    { "window_title", "Norvessa プレビュー版" },
    { "demo_edition", "プレビュー版" },
    { "tagline", "スペクトルにある水の言葉を読み解く。" },
    { "rail_open", "MicroNIR ファイルを開く" },
    { "rail_open_detail", ".sam、CSV、XLSX" },
    { "rail_select", "サンプル群を選択" },
    { "rail_select_detail", "前処理する群を選ぶ" },
    { "rail_process", "行の演算" },
    { "rail_process_detail", "平均・加算・減算" },
    { "rail_result", "Classic-12 WAMACS" },
    { "rail_result_detail", "Aquagram® と結果" },
    { "rail_available", "選択すると、このワークフローの手順に戻ります。" },
    { "rail_unavailable", "先に前のワークフローの手順を完了してください。" },
    { "settings", "設定" },
    { "switch_to_english", "言語を英語に切り替える" },
    { "switch_to_japanese", "言語を日本語に切り替える" },

    // Opening page.
    { "empty_heading", "ファイルを開く" },
    { "empty_description",
        "お手持ちの MicroNIR ファイルを開くか、同梱の 2 つのサンプルデータから始めてください。" },
    { "open_card_title", "自分のファイルを開く" },
    { "open_card_description",
        "MicroNIR ファイルをここにドラッグするか、お使いのコンピューターから選んでください。" },
    { "choose_file", "ファイルを選択" },
    { "open_file_accessible", "MicroNIR データファイルを開く" },
    { "open_card_formats", ".sam  ·  ベンダー CSV  ·  ベンダー XLSX" },
    { "open_card_series", "複数の .sam ファイルやフォルダーは、1 つのシリーズとして開きます。" },
    { "demo_1_title", "サンプル 1 — 自然系" },
    { "demo_1_description", "岩石・鉱物のスキャンを含む {count} 個のサンプル群。" },
    { "demo_1_description_unknown", "同梱のサンプルデータ。" },
    { "demo_2_title", "サンプル 2 — 水" },
    { "demo_2_description", "水源のスキャンを含む {count} 個のサンプル群。" },
    { "demo_2_description_unknown", "同梱のサンプルデータ。" },
    { "open_demo_1", "サンプル 1 を開く" },
    { "open_demo_2", "サンプル 2 を開く" },
    { "open_demo_accessible", "同梱の{title}を開く" },
    { "file_dialog_open", "MicroNIR データを開く" },
    { "file_filter_input", "MicroNIR データ (*.sam *.csv *.xlsx)" },
    { "file_filter_xlsx", "Excel ワークブック (*.xlsx)" },
    { "file_filter_csv", "CSV 表 (*.csv)" },
    { "file_filter_png", "PNG 画像 (*.png)" },
    { "file_filter_jpg", "JPEG 画像 (*.jpg)" },
    { "selected_file", "選択したファイル" },
    { "current_file", "現在のファイル" },
    { "read_failed", "Norvessa はこのファイルを読み取れませんでした: {detail}" },
    // A slow read in progress.
    { "reading_file", "{file} を読み込んでいます…" },
    { "reading_files", "{total} 件中 {done} 件のファイルを読み込んでいます…" },
    { "cancel_reading", "キャンセル" },
    { "series_files", "MicroNIR ファイル {count} 件" },
    { "ignored_files_note", "MicroNIR のサンプルスキャンではないファイル {count} 件を除外しました。" },
    { "ignored_file_note_one", "MicroNIR のサンプルスキャンではないファイル 1 件を除外しました。" },
    { "input_error_detail", "入力データの形式または値を確認してください。" },

    // Group selection page.
    { "select_groups_heading", "処理するサンプル群を選択" },
    { "select_groups_intro",
        "{dataset} で {groups} 個のサンプル群が見つかりました。すべての群を使う必要はありません。"
        "使用する群を選択してください。" },
    { "repeat_count_warning",
        "繰り返し数の警告: 想定値は {expected}。{details} を確認してください。" },
    { "repeat_label_warning", "繰り返し番号の警告: {details}。" },
    { "duplicate_repeats", "重複 {numbers}" },
    { "missing_repeats", "欠番 {numbers}" },
    { "sort_label", "並べ替え" },
    { "sort_name", "名前" },
    { "sort_original", "元の順序" },
    { "view_label", "表示" },
    { "view_cards", "カード" },
    { "view_list", "リスト" },
    { "selected_of_total", "{total} 件中 {selected} 件選択" },
    { "snv_range", "SNV 範囲" },
    { "snv_full_range", "全範囲" },
    { "snv_first_overtone", "第1倍音 1300–1600" },
    { "snv_combination", "結合音 1100–1300" },
    { "standardization_note",
        "続いて、ファイル内のすべての測定値にわたって各波長を標準化します: (値 − 平均) / SD" },
    { "snv_callout",
        "SNV は選択した各スキャンに適用され、続いてファイル内のすべてのスキャンが標準化されてから、"
        "繰り返し測定が平均されます。" },
    { "select_all", "すべて選択" },
    { "clear_selection", "選択を解除" },
    { "continue_processing", "行の演算へ進む" },
    { "back", "戻る" },

    // Processing page.
    { "process_heading", "選択したサンプル群を処理" },
    { "operation_heading", "操作" },
    { "operation_note",
        "平均と加算には、チェックした 2 つ以上の群を使います。減算では、チェックした各群から、"
        "1 つのベースライン群を差し引きます。" },
    { "operation_average", "平均" },
    { "operation_add", "加算" },
    { "operation_subtract", "減算" },
    { "baseline_label", "ベースライン群" },
    { "baseline_required", "ベースライン群を選択してください。" },
    { "adjust_rows_required", "ベースラインを差し引く群を 1 つ以上選択してください。" },
    { "subtract_caption", "{count} 件の結果を作成します: {outputs}" },
    { "create_row", "行を作成" },
    { "create_row_average", "平均行を作成" },
    { "create_row_add", "加算行を作成" },
    { "create_row_subtract", "減算行を作成" },
    { "processed_heading", "Aquagram® 用の入力" },
    { "processed_note",
        "1 つ以上の行を選択してください。複数選択すると Aquagram® の線が複数になり、"
        "表にはそれらの全体平均が、エクスポートには各線が含まれます。" },
    { "inputs_original_header", "元のサンプル群 · SNV 適用済み" },
    { "inputs_processed_header", "処理済みの結果" },
    { "section_toggle_tooltip", "クリックするとこのセクションを展開または折りたたみます" },
    { "row_checkbox_accessible", "Aquagram® 用に {name} を選択" },
    { "rename_row", "名前を変更" },
    { "rename_row_accessible", "{name} の名前を変更" },
    { "rename_row_title", "行の名前を変更" },
    { "rename_row_prompt", "名前" },
    { "delete_row", "削除" },
    { "delete_row_accessible", "{name} を削除" },
    { "selected_count", "{count} 件選択" },
    { "generate", "Classic-12 Aquagram® を作成" },

    // Results page, table dialog and exports.
    { "results_heading", "Classic-12 Aquagram®" },
    { "chart_eyebrow", "AQUAGRAM — 12 WAMACS 座標" },
    { "zoom_in", "拡大" },
    { "zoom_out", "縮小" },
    { "provenance",
        "{source}  ·  SNV 適用済み  ·  {count} 件の入力 — 元の群 {original} 件、処理済み "
        "{processed} 件" },
    { "legend_hide", "この Aquagram の線を非表示にする" },
    { "legend_accessible", "Aquagram の凡例" },
    { "page_area_accessible", "作業ページ" },
    { "legend_show", "この Aquagram の線を表示する" },
    { "table_heading", "全体平均の結果表" },
    { "table_note", "選択した処理済み行の全体平均" },
    { "show_table", "全体平均表を表示" },
    { "show_table_accessible", "全体平均の結果表を表示" },
    { "copy_table", "表をコピー" },
    { "copy_table_done", "コピーしました" },
    { "target_nm", "基準波長 (nm)" },
    { "measured_nm", "測定波長 (nm)" },
    { "overall_mean", "全体平均" },
    { "export_heading", "エクスポート" },
    { "export_xlsx", "XLSX 出力" },
    { "export_csv", "CSV 出力" },
    { "export_png", "PNG 出力" },
    { "export_jpg", "JPG 出力" },
    { "file_dialog_export", "{format} を出力" },
    { "export_failed", "出力に失敗しました: {detail}" },
    { "export_error_detail", "出力先とファイルへのアクセス権を確認してください。" },
    { "generation_failed", "Norvessa は Aquagram® を作成できませんでした: {detail}" },

    // Prepared spectra dialog.
    { "view_spectra", "スペクトルを表示" },
    { "view_spectra_accessible", "前処理済みスペクトルを表示" },
    { "spectra_heading", "前処理済みスペクトル" },
    { "spectra_note",
        "プロットした各線の前処理後の値を、波長範囲全体で表示します。破線は Classic-12 WAMACS "
        "座標、網掛けは SNV 範囲です。" },
    { "spectra_note_raw",
        "プロットした各線の生データ (SNV 前の吸光度) を、波長範囲全体で表示します。破線は "
        "Classic-12 WAMACS 座標、網掛けは SNV 範囲です。" },
    { "spectra_note_snv",
        "プロットした各線の SNV 後の値 (ファイル全体での標準化の前) を、波長範囲全体で表示します。"
        "破線は Classic-12 WAMACS 座標、網掛けは SNV 範囲です。" },
    { "spectra_empty", "Aquagram® を作成すると、その前処理済みスペクトルが表示されます。" },
    { "show_spread", "スキャンのばらつきを表示" },
    { "reset_view", "表示をリセット" },
    { "spectra_axis_wavelength", "波長 (nm)" },
    { "spectra_axis_value", "標準化値" },
    { "spectra_hover_detail", "{wavelength} nm · y={value}" },
    { "spectra_chart_tooltip", "マウスホイールで波長軸を拡大・縮小し、ドラッグで移動します。" },
    { "spectra_chart_accessible", "スペクトルのグラフ" },
    { "spectra_stage", "スペクトルの段階" },
    { "spectra_stage_raw", "生データ" },
    { "spectra_stage_snv", "SNV 後" },
    { "spectra_stage_prepared", "前処理後" },
    { "spectra_axis_absorbance", "吸光度" },
    { "spectra_axis_snv", "SNV 値" },
    { "spectra_marker_detail", "基準波長 {target} nm · 測定波長 {measured} nm" },
    { "show_scans", "スキャンを表示" },
    { "export_scans_csv", "スキャン CSV 出力" },
    { "spectra_spread_divisor", "帯は群のスキャンの ±1 SD です (除数 n − 1)。" },
    { "spectra_spread_groups_only", "ばらつきは、スキャンが 2 つ以上の前処理済みサンプル群に表示されます。" },
    { "spectra_left_out", "除外: {scans}。" },
    { "spectra_left_out_flat", "{scan} (SNV 範囲で変動なし)" },
    { "spectra_left_out_missing", "{scan} (SNV 範囲に欠損値)" },
    { "spectra_caption_snv", "SNV 範囲 {low}–{high} nm" },
    { "spectra_legend", "スペクトルの凡例" },
    { "spectra_legend_hide", "この線を非表示" },
    { "spectra_legend_show", "この線を表示" },

    // Error page.
    { "error_eyebrow", "ファイルの確認が必要です" },
    { "error_hint",
        "プレビュー版では、最初の列にサンプル名があり、その後に数値の波長見出しが昇順で途切れなく"
        "並んでいることを想定しています。波長範囲より後の列には、名前付きの変数を置くことができます"
        "。" },
    { "input_guidance", "入力ガイドを表示" },

    // Settings dialog.
    { "settings_title", "設定" },
    { "appearance", "外観" },
    { "theme_light", "ライト" },
    { "theme_dark", "ダーク" },
    { "theme_aqua", "Aqua" },
    { "theme_accessible", "{theme} 外観を使用" },
    { "font_size", "文字サイズ" },
    { "statistics", "統計" },
    { "show_intervals", "{level} % 信頼区間を表示" },
    { "interval_lower", "下限 {level} %" },
    { "interval_upper", "上限 {level} %" },
    { "chart_no_interval", "n = 1: 信頼区間なし" },
    { "no_interval", "信頼区間なし" },
    { "chart_hover_interval", "{level} % 信頼区間: {lower} – {upper} (n = {n})" },
    { "ci_replicates", "ブートストラップの反復回数" },
    { "ci_level", "信頼区間の水準" },
    { "ci_seed", "乱数シード" },
    { "font_size_accessible", "{size}の文字サイズを使用" },
    { "language", "言語" },
    { "help_website", "Norvessa Help を開く" },
    { "close", "閉じる" },

    // Info buttons and the topic dialog.
    { "info_tooltip", "説明: {title}" },
    { "info_accessible", "説明を開く: {title}" },
    { "info_description", "{title} の説明を開く。" },
    { "help_button", "Norvessa Help で詳しく見る" },
    { "help_accessible", "Norvessa Help を開く: {title}" },

    // Counts of one (Japanese has no plural), the short subtraction caption, export feedback.
    { "select_groups_intro_one",
        "{dataset} で {groups} 個のサンプル群が見つかりました。すべての群を使う必要はありません。"
        "使用する群を選択してください。" },
    { "subtract_caption_one", "{count} 件の結果を作成します: {outputs}" },
    { "subtract_caption_more", "…ほか {count} 件" },
    { "provenance_one",
        "{source}  ·  SNV 適用済み  ·  {count} 件の入力 — 元の群 {original} 件、処理済み "
        "{processed} 件" },
    { "export_saved", "{file} を保存しました" },
};

// Copies the table into a hash, so that finding a text does not mean scanning the rows. The
// strings it makes own their characters and do not point back into the table. The order of the
// rows is lost, as a QHash keeps none; the grouping by page serves the reader of the table alone.
QHash<QString, QString> build_catalogue()
{
    // Not const, so that it can be filled and then moved out on return.
    QHash<QString, QString> catalogue;
    // The number of rows is known beforehand, so making room for them now saves the hash from
    // growing and rehashing while it is filled. The size comes from the array itself and follows
    // when rows are added or removed.
    catalogue.reserve(std::size(ENTRIES));
    // Inserting a key that is already there replaces its text without any notice, so of two rows
    // with the same key the later one wins. The two decoders differ on purpose. For the row
    // "back", the key's 4 bytes become 4 characters, while the text 戻る is 6 bytes in UTF-8 and
    // becomes 2 characters; read as Latin-1 it would come out as 6 wrong ones.
    for (const Entry &entry : ENTRIES)
        catalogue.insert(QString::fromLatin1(entry.key), QString::fromUtf8(entry.japanese));
    // Handed over by move or built directly in the caller's object, so the strings are not copied
    // again.
    return catalogue;
}

} // namespace

// Gives read access to the one shared catalogue. For a key that is not in it, QHash::value()
// returns an empty string unless given a default, so a caller that needs to notice a missing
// translation should pass a fallback or ask contains() first.
const QHash<QString, QString> &japanese_catalogue()
{
    // A local static is built when control first gets here, so a run that never asks for Japanese
    // does not pay for the decoding, and code running during static initialization elsewhere still
    // finds a complete hash. The language guarantees a single construction: if several threads
    // arrive at once, the others wait until it is done. Being const, the hash does not change
    // afterwards.
    static const QHash<QString, QString> catalogue = build_catalogue();
    // The reference stays valid until static objects are destroyed at program exit, so callers may
    // keep it but should not use it from destructors that run later than that.
    return catalogue;
}

} // namespace norvessa
