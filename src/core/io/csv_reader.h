#pragma once

#include "io/cell_grid.h"
#include "io/csv_sniffer.h"

#include <QByteArray>
#include <QString>

namespace norvessa {

// Splits CSV text into records with the given dialect: quoted fields (a doubled quote stands
// for one, line ends inside are kept as "\n"), every line end style, an empty line a record
// without fields. Every cell is Kind::Text.
CellGrid parse_csv_text(QString text, const CsvDialect &dialect);

// Decodes UTF-8 bytes (a leading byte-order mark dropped), detects the dialect from the first
// CSV_SAMPLE_LENGTH characters and splits the records. Fails on UTF-16, NUL bytes or bytes
// that are not UTF-8.
CellGrid parse_csv_bytes(const QByteArray &bytes);

// Reads a CSV file as parse_csv_bytes does.
CellGrid read_csv_table(const QString &path);

} // namespace norvessa
