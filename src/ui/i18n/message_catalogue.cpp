/*
 * Takes finished English failure messages apart into pattern and values and gives the same message
 * in Japanese. On first use each table is compiled into anchored regular expressions;
 * japanese_message tries the sentences from top to bottom, captures the values of the first match,
 * sends those that are phrases through the phrase table, and lets fill_placeholders set them into
 * the Japanese template. A message that matches nothing gives an empty text, while an unknown
 * phrase stays in English inside its Japanese sentence. Outside the fields the English entries
 * must equal the messages character for character, so a reworded message needs its entry reworded
 * too.
 */
#include "i18n/message_catalogue.h"

#include "i18n/localization.h"

#include <QRegularExpression>

namespace norvessa {

namespace {

// Phrases set into a sentence under these names are translated in turn.
bool holds_phrase(QStringView name)
{
    // The test goes by the field's name alone, so a new field whose value is itself a phrase has
    // to be added here, or its English is copied unchanged into the Japanese sentence. {detail} is
    // not listed: in "is not well-formed XML ({detail}, line {line})" it stays as the message gave
    // it.
    return name == u"what" || name == u"reason" || name == u"sheets" || name == u"axis"
        || name == u"first_axis";
}

// Terms kept alike with the window's texts: 入力データ, サンプル群, スペクトル, 波長, 行 (a row of
// the table or a prepared row), 列; ワークブック, ワークシート and パーツ for the parts of an XLSX
// file. A sentence that sets a {what} phrase after its subject leaves the particle to the phrase
// (は, には), which fits the phrase's own verb.
const std::vector<MessageTranslation> SENTENCES = {
    // Files and the input dispatch.
    { "The file {name} does not exist.", "ファイル {name} が見つかりません。" },
    { "{name} is a folder, not a file.", "{name} はファイルではなくフォルダーです。" },
    { "{name} is not a regular file.", "{name} は通常のファイルではありません。" },
    { "The file {name} could not be opened: {reason}.",
        "ファイル {name} を開けませんでした: {reason}。" },
    { "The file {name} could not be read: {reason}.",
        "ファイル {name} を読み取れませんでした: {reason}。" },
    { "The file is too large to open: {name}", "ファイルが大きすぎて開けません: {name}" },
    { "Demo accepts only MicroNIR .sam, vendor CSV, or vendor XLSX files.",
        "プレビュー版で開けるのは、MicroNIR の .sam、ベンダー CSV、ベンダー XLSX "
        "の各ファイルだけです。" },
    { "Bundled Preview sample is unavailable: {name}",
        "同梱のサンプルデータが見つかりません: {name}" },
    { "Unknown bundled Preview sample: {name}", "同梱のサンプルデータにないものです: {name}" },

    // Series of MicroNIR files opened as one input.
    { "The series in {name} is too large to open.", "{name} のシリーズは大きすぎて開けません。" },
    { "The series of {count} files is too large to open.",
        "{count} 個のファイルからなるシリーズは大きすぎて開けません。" },
    { "The folder {name} does not exist.", "フォルダー {name} が見つかりません。" },
    { "The folder {name} could not be read.", "フォルダー {name} を読み取れませんでした。" },
    { "The folder {name} holds no MicroNIR .sam files.",
        "フォルダー {name} には MicroNIR の .sam ファイルがありません。" },
    { "No MicroNIR .sam files were given.", "MicroNIR の .sam ファイルが指定されていません。" },
    { "A series holds at most {count} files; this one has {number}.",
        "1 つのシリーズに含められるファイルは {count} 個までですが、このシリーズには {number} "
        "個あります。" },
    { "{name} is not a MicroNIR .sam file; a series opens only .sam files.",
        "{name} は MicroNIR の .sam ファイルではありません。シリーズとして開けるのは .sam "
        "ファイルだけです。" },
    { "{name} has {axis}, but {first} has {first_axis}; every file of a series must share one "
      "wavelength axis.",
        "{name} の波長軸は {axis}ですが、{first} の波長軸は {first_axis}"
        "です。シリーズのファイルはすべて同じ波長軸をもつ必要があります。" },

    // Validation of every opened input.
    { "Input is not a rectangular spectral matrix.",
        "入力データが、行ごとに同じ数の値をもつスペクトル行列になっていません。" },
    { "Input contains non-numeric wavelength or spectral values.",
        "入力データに、数値でない波長またはスペクトル値が含まれています。" },
    { "Input wavelengths must be strictly increasing.",
        "入力データの波長は、重複なく昇順に並んでいる必要があります。" },
    { "Input does not cover the Classic 12 WAMACS wavelength range.",
        "入力データの波長が、Classic-12 WAMACS の波長範囲をカバーしていません。" },
    { "Input does not cover all 12 Classic WAMACS coordinates.",
        "入力データが、Classic-12 WAMACS の 12 座標すべてをカバーしていません。" },

    // MicroNIR sample files.
    { "Unsupported file extension: {extension}", "対応していないファイル拡張子です: {extension}" },
    { "The MicroNIR file {name} is empty.", "MicroNIR ファイル {name} は空です。" },
    { "The MicroNIR file is cut short: it ends inside its header.",
        "MicroNIR ファイルが途中で切れています: ヘッダーの途中で終わっています。" },
    { "The MicroNIR file holds a text length prefix longer than five bytes.",
        "MicroNIR ファイルに、5 バイトを超える文字列長の記録があります。" },
    { "Invalid format magic: {magic}, expected 'MNIR'",
        "ファイル形式の識別子が正しくありません: {magic} ('MNIR' であるはずです)" },
    { "Insufficient data: {count} doubles, expected >= {expected}",
        "データが足りません: 数値が {count} 個しかありません ({expected} 個以上必要です)" },

    // Vendor tables (CSV and XLSX alike).
    { "Input requires a sample-name column and at least two wavelength columns.",
        "入力データには、サンプル名の列と 2 つ以上の波長の列が必要です。" },
    { "Input requires at least two numeric wavelength headers after the sample-name column.",
        "入力データには、サンプル名の列の後に数値の波長見出しが 2 つ以上必要です。" },
    { "Input wavelength headers must be strictly increasing before metadata columns.",
        "メタデータの列より前の波長見出しは、重複なく昇順に並んでいる必要があります。" },
    { "Metadata header in column {column} must begin with a letter: {header}",
        "{column} 列目のメタデータ見出しは、英字で始まる必要があります: {header}" },
    { "Non-numeric spectral value at row {row}, column {column}.",
        "{row} 行目、{column} 列目のスペクトル値が数値ではありません。" },
    { "Non-finite spectral value at row {row}, column {column}.",
        "{row} 行目、{column} 列目のスペクトル値が有限の数値ではありません。" },
    { "Input has insufficient data rows: {name}", "入力データの行が足りません: {name}" },
    { "Input has no sample rows: {name}", "入力データにサンプルの行がありません: {name}" },
    { "The sample name in row {row} holds a control character ({character}), which a sample "
      "name cannot hold.",
        "{row} 行目のサンプル名に制御文字 ({character}) が含まれています。サンプル名には使えない"
        "文字です。" },
    { "The sample name in {name} holds a control character ({character}), which a sample name "
      "cannot hold.",
        "{name} のサンプル名に制御文字 ({character}) が含まれています。サンプル名には使えない"
        "文字です。" },
    { "The sample names and metadata of this table take more than {size} of memory, more than "
      "Norvessa opens.",
        "この表のサンプル名とメタデータは {size} を超えるメモリを必要とし、Norvessa "
        "で開ける量を超えています。" },

    // CSV files.
    { "The CSV file could not be read: {reason}.",
        "CSV ファイルを読み取れませんでした: {reason}。" },
    { "The CSV file is not valid UTF-8 text; only UTF-8 CSV files can be read.",
        "CSV ファイルが正しい UTF-8 テキストではありません。読み取れるのは UTF-8 の CSV "
        "ファイルだけです。" },
    { "The CSV file is saved as UTF-16 text; only UTF-8 CSV files can be read.",
        "CSV ファイルが UTF-16 テキストとして保存されています。読み取れるのは UTF-8 の CSV "
        "ファイルだけです。" },
    { "The CSV file holds NUL bytes, so it is not UTF-8 text (UTF-16 perhaps); only UTF-8 CSV "
      "files can be read.",
        "CSV ファイルに NUL バイトがあるため、UTF-8 テキストではありません (UTF-16 "
        "かもしれません)。読み取れるのは UTF-8 の CSV ファイルだけです。" },

    // XLSX workbooks.
    { "The workbook {name} could not be opened: {reason}.",
        "ワークブック {name} を開けませんでした: {reason}。" },
    { "The workbook could not be read: there is not enough memory.",
        "ワークブックを読み取れませんでした: メモリが足りません。" },
    { "The file is not an XLSX workbook: it is not a complete ZIP archive (it may be truncated "
      "or of another kind).",
        "このファイルは XLSX ワークブックではありません: 完全な ZIP アーカイブではありません "
        "(途中で切れているか、別の種類のファイルかもしれません)。" },
    { "The file is not an XLSX workbook: it holds no workbook part ({part}).",
        "このファイルは XLSX ワークブックではありません: ワークブックのパーツ ({part}) "
        "がありません。" },
    { "The workbook is ambiguous: it holds two parts named {part}, and programs differ in which "
      "one they read.",
        "ワークブックがあいまいです: {part} という名前のパーツが 2 "
        "つあり、どちらを読むかはプログラムによって異なります。" },
    { "The workbook is protected with a password, which Norvessa cannot open.",
        "ワークブックがパスワードで保護されているため、Norvessa では開けません。" },
    { "The workbook holds no sheets.", "ワークブックにシートがありません。" },
    { "The workbook names sheet number {number} as its active sheet, but it holds only {sheets}.",
        "ワークブックは {number} 番目のシートをアクティブシートとしていますが、シートは "
        "{sheets}しかありません。" },
    { "The active sheet “{sheet}” of the workbook is not a worksheet of cells (it may be a chart).",
        "ワークブックのアクティブシート「{sheet}」は、セルのあるワークシートではありません "
        "(グラフシートかもしれません)。" },
    { "The workbook is damaged: the part of its sheet “{sheet}” is missing.",
        "ワークブックが破損しています: シート「{sheet}」のパーツがありません。" },
    { "The workbook is damaged: its worksheet part {part} is missing.",
        "ワークブックが破損しています: ワークシートのパーツ {part} がありません。" },
    { "The workbook is damaged: its part {part} could not be read ({reason}).",
        "ワークブックが破損しています: パーツ {part} を読み取れませんでした ({reason})。" },
    { "The workbook is damaged: its part {part} {what}.",
        "ワークブックが破損しています: パーツ {part} {what}。" },
    { "The workbook part {part} declares a document type, which XLSX files never need; Norvessa "
      "refuses it for safety.",
        "ワークブックのパーツ {part} は文書型 (DOCTYPE) を宣言しています。XLSX "
        "ファイルには不要なものなので、Norvessa は安全のため読み込みません。" },
    { "The workbook part {part} is compressed with a method Norvessa cannot read.",
        "ワークブックのパーツ {part} は、Norvessa が読み取れない方式で圧縮されています。" },
    { "The workbook part {part} inflates to more than {size}, more than Norvessa reads from one "
      "part.",
        "ワークブックのパーツ {part} は展開すると {size} を超え、Norvessa が 1 "
        "つのパーツから読み取る量を超えています。" },
    { "The workbook holds more than {count} shared strings, more than Norvessa reads.",
        "ワークブックの共有文字列が {count} 個を超えており、Norvessa "
        "が読み取る量を超えています。" },
    { "The shared strings of the workbook hold more than {count} characters, more than Norvessa "
      "reads.",
        "ワークブックの共有文字列が {count} 文字を超えており、Norvessa "
        "が読み取る量を超えています。" },
    { "The worksheet has more than {count} cells, more than Norvessa reads.",
        "ワークシートのセルが {count} 個を超えており、Norvessa が読み取る量を超えています。" },
    { "The worksheet holds more than {count} characters of cell text, more than Norvessa reads.",
        "ワークシートのセルの文字が {count} 文字を超えており、Norvessa "
        "が読み取る量を超えています。" },
    { "The worksheet has a row beyond number {number}, the last a worksheet can have.",
        "ワークシートに、ワークシートの最後の行 ({number} 行目) より後の行があります。" },
    { "The worksheet has a cell beyond column XFD (number {number}), the last a worksheet can "
      "have.",
        "ワークシートに、ワークシートの最後の列 XFD ({number} 列目) より後のセルがあります。" },
    { "The worksheet lists row {row} after row {previous}; its rows are out of order.",
        "ワークシートで {row} 行目が {previous} "
        "行目の後に記録されており、行の順序が正しくありません。" },
    { "The worksheet lists the cells of row {row} out of order.",
        "ワークシートの {row} 行目のセルが、正しい順序で記録されていません。" },
    { "The worksheet refers to shared string number {number}, but the workbook holds only {count}.",
        "ワークシートが {number} 番目の共有文字列を参照していますが、ワークブックには {count} "
        "個しかありません。" },

    // Preparation: the recipe's steps, SNV and standardization.
    { "Select at least one sample group before continuing.",
        "続行する前に、サンプル群を 1 つ以上選択してください。" },
    { "Unknown sample group selection: {names}",
        "ファイルにないサンプル群が選択されています: {names}" },
    { "{name} contains a scan with no variation across the selected SNV range, so it cannot be "
      "normalised. Deselect that group or choose a different range.",
        "サンプル群 {name} には、選択した SNV 範囲で値がまったく変化しないスキャンがあるため、"
        "正規化できません。この群の選択を外すか、別の範囲を選んでください。" },
    { "SNV overflows: values too large to normalise in {name}. Deselect that group or rescale "
      "the file's values.",
        "SNV がオーバーフローします: サンプル群 {name} の値が大きすぎて正規化できません。"
        "この群の選択を外すか、ファイルの値を小さい桁に直してください。" },
    { "The input has a different number of sample names and scans.",
        "入力データのサンプル名とスキャンの数が一致しません。" },
    { "Unknown SNV range: {key}", "SNV 範囲が不明です: {key}" },
    { "The selected SNV range needs at least two spectral columns.",
        "選択した SNV 範囲には、スペクトルの列が 2 つ以上必要です。" },
    { "SNV input does not match the spectral wavelength range.",
        "SNV の入力がスペクトルの波長範囲と一致しません。" },
    { "SNV cannot process a spectrum with zero variance in the selected range.",
        "選択した範囲で分散がゼロのスペクトルは、SNV で処理できません。" },
    { "Standardization requires selected spectra.", "標準化には、選択したスペクトルが必要です。" },
    { "Unknown preprocessing step: {name}", "前処理の手順が不明です: {name}" },
    { "The number of replicates must be at least 1.", "リサンプリングの回数は 1 以上にしてください。" },
    { "The interval level must lie between 0 and 100 %.", "信頼区間の水準は 0 から 100 % の間にしてください。" },
    { "A workbook needs at least one sheet.", "ブックには少なくとも 1 つのシートが必要です。" },
    { "The intervals do not match the result.", "信頼区間が結果と一致しません。" },
    { "The intervals do not match the spectra.", "信頼区間がスペクトルと一致しません。" },
    { "The spread does not match the spectra.", "ばらつきがスペクトルと一致しません。" },
    { "Interval channels do not match the wavelength grid.",
        "信頼区間のチャンネルが波長の格子と一致しません。" },

    { "Not enough memory to process {name}: {count} scans × {number} wavelengths.",
        "{name} を処理するためのメモリが足りません: {count} スキャン × {number} 波長。" },

    // Derived rows.
    { "Average requires two or more selected rows.", "平均には、2 つ以上の行を選択してください。" },
    { "Add requires two or more selected rows.", "加算には、2 つ以上の行を選択してください。" },
    { "{operation} requires two or more selected rows.",
        "{operation} には、2 つ以上の行を選択してください。" },
    { "Subtract requires exactly two explicit operands: A minus B.",
        "減算には、A − B の 2 つの行をはっきり指定する必要があります。" },
    { "Unsupported Preview operation: {operation}", "プレビュー版にない操作です: {operation}" },
    { "Rows to combine must share one wavelength grid.",
        "組み合わせる行は、同じ波長の並びをもつ必要があります。" },

    // Generation.
    { "Select at least one processed row for the Aquagram®.",
        "Aquagram® に使う処理済みの行を 1 つ以上選択してください。" },
    { "Aquagram rows do not match the wavelength grid.",
        "Aquagram の行が、波長の並びと一致しません。" },
    { "Unsupported coordinate mode: {mode}", "対応していない座標モードです: {mode}" },
    { "The result does not hold the 12 Classic WAMACS coordinates.",
        "結果に Classic-12 WAMACS の 12 座標がそろっていません。" },

    // Export.
    { "Could not write {path}: {reason}", "{path} に書き込めませんでした: {reason}" },
    { "Could not build the workbook: {reason}.", "ワークブックを作成できませんでした: {reason}。" },
    { "A worksheet holds at most {count} rows.", "ワークシートに入る行は {count} 行までです。" },
    { "A worksheet holds at most {count} columns.", "ワークシートに入る列は {count} 列までです。" },
    { "Could not save chart as {format}.", "グラフを {format} として保存できませんでした。" },

    // Bounds that a hostile or broken file meets.
    { "The MicroNIR file {name} is cut short: its header announces {count} values after it, but "
      "the file holds only {number}.",
        "MicroNIR ファイル {name} は途中で切れています。ヘッダーでは後に {count} 個の値が続くと"
        "されていますが、ファイルには {number} 個しかありません。" },
    { "The MicroNIR file is cut short: its header announces {count} values after it, but the "
      "file holds only {number}.",
        "MicroNIR ファイルは途中で切れています。ヘッダーでは後に {count} 個の値が続くとされて"
        "いますが、ファイルには {number} 個しかありません。" },
    { "The MicroNIR file {name} is larger than {count} MiB, far larger than any scan, so Norvessa "
      "does not open it.",
        "MicroNIR ファイル {name} は {count} MiB を超えており、どのスキャンよりもはるかに大きい"
        "ため、Norvessa では開きません。" },
    { "The CSV file holds a record of more than 262,144 fields, more than Norvessa opens.",
        "この CSV ファイルには 262,144 を超えるフィールドを持つレコードがあり、Norvessa "
        "で開ける範囲を超えています。" },
    { "The CSV file holds a record longer than {count} MiB (a quote left open, perhaps), more "
      "than Norvessa opens.",
        "この CSV ファイルには {count} MiB を超えるレコードがあります (引用符が閉じられていない"
        "可能性があります)。Norvessa で開ける範囲を超えています。" },
    { "The workbook part {part} nests its XML elements more than {count} levels deep, more than "
      "Norvessa reads.",
        "ワークブックのパーツ {part} は XML 要素の入れ子が {count} 階層を超えており、Norvessa "
        "が読み込める深さを超えています。" },
    { "The workbook part {part} holds more than {count} XML elements, more than Norvessa reads "
      "from one part.",
        "ワークブックのパーツ {part} には XML 要素が {count} 個を超えて含まれており、Norvessa "
        "が 1 つのパーツから読み込める数を超えています。" },
    { "The workbook part {part} holds an XML tag longer than {count} bytes, more than Norvessa "
      "reads.",
        "ワークブックのパーツ {part} には {count} バイトを超える XML タグがあり、Norvessa "
        "が読み込める長さを超えています。" },
    { "The workbook part {part} holds a run of text longer than {size}, more than Norvessa reads "
      "in one piece.",
        "ワークブックのパーツ {part} には {size} を超える一続きのテキストがあり、Norvessa "
        "が一度に読み込める長さを超えています。" },
    { "The workbook part {part} holds more than {count} number formats, more than Norvessa reads.",
        "ワークブックのパーツ {part} には表示形式が {count} 個を超えて含まれており、Norvessa "
        "が読み込める数を超えています。" },
    { "The workbook part {part} holds a number format code longer than {count} characters, which "
      "no workbook needs.",
        "ワークブックのパーツ {part} には {count} 文字を超える表示形式コードがあります。"
        "通常のワークブックにこの長さのコードは必要ありません。" },
    { "The workbook part {part} holds more than {count} cell formats, more than Norvessa reads.",
        "ワークブックのパーツ {part} にはセルの書式が {count} 個を超えて含まれており、Norvessa "
        "が読み込める数を超えています。" },
    { "The worksheet has a cell of more than {size} of text, more than Norvessa reads.",
        "ワークシートに {size} を超えるテキストを持つセルがあり、Norvessa "
        "が読み込める量を超えています。" },
    { "The workbook holds a shared string of more than {size} of text, more than Norvessa reads.",
        "ワークブックに {size} を超える共有文字列があり、Norvessa が読み込める量を超えています。" },
    { "A spectrum does not match the wavelength grid.",
        "スペクトルが波長の並びと一致しません。" },
};

// Each phrase reads on from the sentence before it: the ones about a workbook part start with
// their particle, the reasons are clauses of their own.
const std::vector<MessageTranslation> PHRASES = {
    // What is wrong with a workbook part.
    { "is not well-formed XML (an element is left open)",
        "は正しい形式の XML ではありません (閉じられていない要素があります)" },
    { "is not well-formed XML (an end tag does not match its start tag)",
        "は正しい形式の XML ではありません (終了タグが開始タグと一致しません)" },
    { "is not well-formed XML (a malformed character reference)",
        "は正しい形式の XML ではありません (文字参照の書き方が正しくありません)" },
    { "is not well-formed XML (an invalid character reference)",
        "は正しい形式の XML ではありません (無効な文字参照があります)" },
    { "is not well-formed XML (the undeclared entity &{name};)",
        "は正しい形式の XML ではありません (宣言されていない実体 &{name}; があります)" },
    { "is not well-formed XML ({detail}, line {line})",
        "は正しい形式の XML ではありません ({detail}、{line} 行目)" },
    { "is not well-formed XML (a cell's attributes)",
        "は正しい形式の XML ではありません (セルの属性)" },
    { "is not well-formed XML (a row's attributes)",
        "は正しい形式の XML ではありません (行の属性)" },
    { "is not well-formed XML (a row is left open)",
        "は正しい形式の XML ではありません (閉じていない行があります)" },
    { "is not well-formed XML (bytes that are not UTF-8)",
        "は正しい形式の XML ではありません (UTF-8 として読めないバイトがあります)" },
    { "is not well-formed XML (a control character)",
        "は正しい形式の XML ではありません (制御文字があります)" },
    { "is not well-formed XML", "は正しい形式の XML ではありません" },
    { "is not UTF-8 encoded", "は UTF-8 で書かれていません" },
    { "ends before its XML is complete", "は XML の途中で終わっています" },
    { "holds no XML element", "には XML の要素がありません" },
    { "holds no sheet data", "にはシートのデータがありません" },
    { "holds a malformed character reference", "には形式の正しくない文字参照があります" },
    { "holds an invalid character reference", "には無効な文字参照があります" },
    { "refers to an undeclared entity (&{name};)",
        "は宣言されていない実体 (&{name};) を参照しています" },
    { "has a cell outside any row", "には、どの行にも属さないセルがあります" },
    { "has a row inside another row", "には、別の行の中に置かれた行があります" },
    { "has a row with an unreadable number", "には、行番号を読み取れない行があります" },
    { "has a cell with an unreadable reference", "には、セル参照を読み取れないセルがあります" },
    { "has a cell of an unknown type", "には、種類が不明なセルがあります" },
    { "has a shared-string cell with an unreadable index",
        "には、番号を読み取れない共有文字列のセルがあります" },

    // Why a file or a part could not be read.
    { "the file does not exist", "ファイルが見つかりません" },
    { "permission to read it was denied", "読み取りの権限がありません" },
    { "it is a folder, not a file", "ファイルではなくフォルダーです" },
    { "it is not a regular file", "通常のファイルではありません" },
    { "the file is empty", "ファイルが空です" },
    { "the file could not be read", "ファイルを読み取れませんでした" },
    { "the file could not be read to its end", "ファイルを最後まで読み取れませんでした" },
    { "there is not enough memory", "メモリが足りません" },
    { "its data fails its checksum", "データがチェックサムと一致しません" },
    { "its compressed data is corrupt", "圧縮されたデータが壊れています" },
    { "the archive contradicts itself", "アーカイブの内容に矛盾があります" },

    // Why a file could not be written.
    { "the drive is read-only", "ドライブが読み取り専用です" },
    { "there is no space left on the drive", "ドライブの空き容量がありません" },
    { "permission to write there was denied", "そこに書き込む権限がありません" },
    { "a part of the path is not a folder", "パスの途中にフォルダーでないものがあります" },
    { "the file name is too long", "ファイル名が長すぎます" },
    { "a folder of that name is in the way", "同じ名前のフォルダーがあります" },
    { "the folder does not exist", "フォルダーが見つかりません" },

    // A wavelength axis of a MicroNIR file.
    { "no wavelengths", "空 (波長がありません)" },
    { "1 wavelength at {at} nm", "{at} nm の 1 点" },
    { "{count} wavelengths from {low} to {high} nm", "{low}〜{high} nm の {count} 点" },

    // How many sheets a workbook holds.
    { "1 sheet", "1 枚" },
    { "{count} sheets", "{count} 枚" },
};

// Placeholders that hold a number (digits with the locale's group separators).
bool number_field(QStringView name)
{
    // Fields not named here, among them {size}, {at}, {low} and {high}, match any text. A listed
    // field makes its whole pattern fail when the value does not begin with a digit, for instance
    // with a minus sign or a letter, so a name belongs here only if each pattern that uses it
    // carries a plain number there.
    static const QStringList names = { QStringLiteral("row"), QStringLiteral("column"),
        QStringLiteral("number"), QStringLiteral("count"), QStringLiteral("line"),
        QStringLiteral("previous"), QStringLiteral("expected") };
    return names.contains(name);
}

// One table entry made ready for matching. The members belong together: capture group i + 1 of
// english holds the value for names[i], and japanese finds that value again by name, so the
// Japanese may put the fields in another order than the English.
struct CompiledPattern
{
    // Anchored at both ends, so a known sentence inside a longer text does not count as a match.
    QRegularExpression english;
    QStringList names;
    QString japanese;
};

// "{name}" becomes a lazy group; the rest must match literally, the whole message through.
std::vector<CompiledPattern> compile(const std::vector<MessageTranslation> &table)
{
    // Matches a brace pair around letters, digits and underscores, and captures the name without
    // its braces. Braces with a space or a hyphen between them are not a field and are matched
    // literally.
    static const QRegularExpression field(QStringLiteral(R"(\{([A-Za-z0-9_]+)\})"));
    std::vector<CompiledPattern> compiled;
    compiled.reserve(table.size());
    for (const MessageTranslation &entry : table) {
        // The table holds plain char pointers, and some English texts contain characters outside
        // ASCII, such as “ and ×. They are decoded as UTF-8 here, so the string literals have to
        // be compiled as UTF-8.
        const QString english = QString::fromUtf8(entry.english);
        QString regex;
        QStringList names;
        qsizetype pos = 0;
        // Traced through "The MicroNIR file {name} is empty.": the field spans 18 to 24, so the
        // loop adds the 18 characters before it and one group, and sets pos to 24; the tail " is
        // empty." follows after the loop. An entry without fields skips the loop and becomes one
        // literal text.
        for (auto it = field.globalMatch(english); it.hasNext();) {
            const QRegularExpressionMatch m = it.next();
            // Escaping matters for more than full stops: some entries contain parentheses, and an
            // unescaped pair would add a capture group and shift the later values to the wrong
            // names.
            regex += QRegularExpression::escape(english.mid(pos, m.capturedStart() - pos));
            // Numbers take digits only, so a message that runs on past its pattern's end does
            // not pass for it ("…, column 3. And more.").
            regex += number_field(m.capturedView(1))
                ? QStringLiteral("([0-9][0-9.,\\x{a0}\\x{202f}]*)")
                : QStringLiteral("(.*?)");
            // Each field adds exactly one group and one name, which keeps names in step with the
            // group numbers.
            names << m.captured(1);
            pos = m.capturedEnd();
        }
        // Adds the literal text after the last field. For an entry that ends in a field, such as
        // "Could not write {path}: {reason}", it is empty, and the end anchor alone makes the last
        // lazy group run to the end of the message.
        regex += QRegularExpression::escape(english.mid(pos));
        // The anchors force the lazy groups to grow until the whole message is accounted for.
        // Without the option a dot would stop at a line break, and a message whose file or sheet
        // name contains one would not match its pattern.
        compiled.push_back({ QRegularExpression(QRegularExpression::anchoredPattern(regex),
                                 QRegularExpression::DotMatchesEverythingOption),
            names, QString::fromUtf8(entry.japanese) });
    }
    return compiled;
}

// Declared ahead because translate and translate_phrase call each other; the depth they pass along
// bounds that recursion.
QString translate(const std::vector<CompiledPattern> &patterns, const QString &english, int depth);

// Looks a captured value up in the phrase table and falls back to the value itself: "there is not
// enough memory" comes back in Japanese, while a reason the table lacks comes back as it came.
QString translate_phrase(const QString &phrase, int depth)
{
    // Compiled when the first phrase is looked up and kept for the rest of the program. A local
    // static is initialised only once, even when several threads arrive together.
    static const std::vector<CompiledPattern> phrases = compile(PHRASES);
    const QString japanese = translate(phrases, phrase, depth + 1);
    return japanese.isEmpty() ? phrase : japanese;
}

// Tries the patterns in table order and builds the Japanese from the first that matches. "Average
// requires two or more selected rows." fits both its own entry and "{operation} requires two or
// more selected rows."; its own stands first, so the operation appears as 平均 and not as the
// English word. A new entry with a broad field belongs after the specific ones it would also
// cover.
QString translate(const std::vector<CompiledPattern> &patterns, const QString &english, int depth)
{
    for (const CompiledPattern &pattern : patterns) {
        // Number groups take commas and stops greedily, then give back what the literal text
        // needs: in "Non-numeric spectral value at row 5, column 3." they first take "5," and "3."
        // and end as 5 and 3. A text field takes the shortest value that lets the rest match.
        const QRegularExpressionMatch m = pattern.english.match(english);
        if (!m.hasMatch())
            continue;
        FormatValues values;
        for (qsizetype i = 0; i < pattern.names.size(); ++i) {
            // Group 0 is the whole match, so the value of names[0] is in group 1.
            const QString value = m.captured(int(i) + 1);
            // Sentences run at depth 0 and their phrases at depth 1; a phrase inside a phrase
            // would run at depth 2, where this test turns further lookups off. No entry of PHRASES
            // has such a field itself, so the limit takes effect only once nested entries are
            // added.
            const bool phrase = holds_phrase(pattern.names[i]) && depth < 2;
            // For "The workbook names sheet number 5 as its active sheet, but it holds only 3
            // sheets." number is 5 and sheets is "3 sheets". The latter goes through the phrase
            // "{count} sheets" and arrives as "3 枚", which the sentence continues with しかありません.
            values.emplace_back(pattern.names[i], phrase ? translate_phrase(value, depth) : value);
        }
        // Values go in by name, not by position: "125 wavelengths from 900 to 1700 nm" becomes
        // "900〜1700 nm の 125 点". A Japanese field whose name the English entry lacks would stay
        // visible with its braces, so both texts must spell their fields alike.
        return fill_placeholders(pattern.japanese, values);
    }
    // To the callers an empty text means no match. An entry's Japanese must therefore not be
    // empty, or its match would be taken for a miss.
    return QString();
}

} // namespace

// Hands out the source table itself, its fields unfilled. The table is built during this file's
// static initialisation, so code that runs in another file's static initialisation cannot count on
// it being there yet.
const std::vector<MessageTranslation> &message_sentences()
{
    return SENTENCES;
}

// Bound to the same initialisation order as the sentences. The entries are fragments, and
// japanese_message does not look for one standing alone: "the file is empty" gives it no match and
// so an empty result.
const std::vector<MessageTranslation> &message_phrases()
{
    return PHRASES;
}

// Matches the text as given and, if that fails, once more without a leading .sam file name. An
// empty result carries no reason, so the caller decides what to show in its place.
QString japanese_message(const QString &english)
{
    // Built from SENTENCES at the first call, so the first message bears the cost of preparing the
    // whole table.
    static const std::vector<CompiledPattern> sentences = compile(SENTENCES);
    // The whole text goes first because some sentences look like a prefixed message themselves.
    // "Could not write a.sam: the drive is read-only" fits the prefix expression too; split first,
    // it would leave "the drive is read-only", which is a phrase and not a sentence, and the
    // result would be empty.
    const QString whole = translate(sentences, english, 0);
    if (!whole.isEmpty())
        return whole;
    // A series names the file a message is about before the message: "Basalt-2.sam: …".
    static const QRegularExpression file_prefix(QStringLiteral(R"(^([^:]*\.sam): (.+)$)"),
        QRegularExpression::CaseInsensitiveOption | QRegularExpression::DotMatchesEverythingOption);
    // The name part cannot contain a colon, so the split falls at the first colon and later ones
    // stay in the message: "Basalt-2.sam: The MicroNIR file is cut short: it ends inside its
    // header." splits after Basalt-2.sam. Letter case is ignored, so .SAM works too. A path with a
    // drive letter has an earlier colon and is not split.
    const QRegularExpressionMatch m = file_prefix.match(english);
    if (!m.hasMatch())
        return QString();
    // The remainder starts again at depth 0, so its phrases are translated just as in a message
    // without a prefix. Only one file name is taken off.
    const QString rest = translate(sentences, m.captured(2), 0);
    // The file name returns as written, letter case included, with the ASCII colon and space of
    // the English. An unknown remainder gives the empty text, not the name followed by English.
    return rest.isEmpty() ? QString() : m.captured(1) + QStringLiteral(": ") + rest;
}

} // namespace norvessa
