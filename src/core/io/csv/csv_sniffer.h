#pragma once

#include <QString>
#include <QStringView>
#include <optional>

namespace norvessa {

struct CsvDialect
{
    char16_t delimiter = u',';
    char16_t quote = u'"';
    bool skip_initial_space = false;
    bool operator==(const CsvDialect &) const = default;
};

// How many characters of a CSV text the detection looks at.
inline constexpr qsizetype CSV_SAMPLE_LENGTH = 4096;

// The first CSV_SAMPLE_LENGTH characters (code points) of a text with every line end
// written as "\n"; `cut_inside_line` tells whether the text goes on past the sample on the
// sample's last line.
struct CsvSample
{
    QString text;
    bool cut_inside_line = false;
};
CsvSample csv_sample(QStringView text);

// Detects the delimiter (comma, tab or semicolon), the quote character and the skipping of
// blanks after delimiters from a sample: first from the delimiters that border quoted fields,
// then from the candidate that occurs equally often on every line. Nothing when neither
// decides.
std::optional<CsvDialect> sniff_csv_dialect(const CsvSample &sample);

// The detected dialect, or the fallback: tab when the sample holds a tab, else comma, with
// double quotes and no skipping of blanks.
CsvDialect detect_csv_dialect(const CsvSample &sample);

} // namespace norvessa
