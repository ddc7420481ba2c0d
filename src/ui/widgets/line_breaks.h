#pragma once

#include <QChar>
#include <QStringView>

#include <vector>

namespace norvessa {

// Where a line of one paragraph (no line feeds) may start, as indices into it, ascending,
// never 0 or its length. Three sets, from the one a wrapped label uses first to its last resort:
//
// - `words`: between words and phrases only. It starts from the line-break opportunities of
//   QTextBoundaryFinder (which already forbid a line starting with 、。」』）ー, small kana, ! ?
//   and one ending with 「『（) and keeps from them only those outside a word as the finder's
//   word segmentation sees it. The finder splits Japanese into single characters, so there a
//   break stands only after closing punctuation (、。」…; a particle after a closing bracket
//   keeps to it: 「開く」を), before an opening bracket, and where a run of hiragana (particles,
//   okurigana) gives way to kanji, katakana or Latin text, if that run is a particle or longer
//   than one character ("サンプル群を / 選択してください。", never "くださ / い。" nor
//   "サンプ / ル群"). A short number keeps to the word before it ("欠番 3", "Talc (3)") unless
//   a comma, semicolon, colon, 、 or a particle ends that word, and to a counter or unit after
//   it ("3 件", "1450 nm)"); a range ("1100–1300") and an option ("--intervals") stay whole
//   and a sign keeps to what it works on ("(値 − 平均)"). Hiragana after a space never starts
//   a line ("Aquagram® の").
// - `lines`: every opportunity the boundary finder reports, and the places after the _ / \ of a
//   file name, for a phrase wider than its line.
// - `graphemes`: every grapheme boundary, for a token wider than its line (a file path).
//
// With an item separator (a middle dot between the names of a list), `words` holds only the
// breaks after a separator, so every item stays on one line.
struct LineBreaks
{
    std::vector<qsizetype> words;
    std::vector<qsizetype> lines;
    std::vector<qsizetype> graphemes;
};

LineBreaks line_breaks(QStringView paragraph, QChar item_separator = QChar());

} // namespace norvessa
