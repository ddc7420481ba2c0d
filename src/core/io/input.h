#pragma once

#include "model/spectral_data.h"

#include <QString>
#include <QStringList>
#include <array>
#include <utility>

namespace norvessa {

// The accepted file extensions, compared in lower case.
inline const QStringList DEMO_SUFFIXES
    = { QStringLiteral(".xlsx"), QStringLiteral(".csv"), QStringLiteral(".sam") };

// The demonstration workbooks by key, below resources/demo-data.
inline constexpr std::array<std::pair<const char *, const char *>, 2> BUNDLED_DEMOS = { {
    { "demo_1", "DEMO_1.xlsx" },
    { "demo_2", "DEMO_2.xlsx" },
} };

// The path of a bundled demonstration workbook; fails for an unknown key or a missing file.
QString bundled_demo_path(const QString &demo_key);

// The one door for every input: checks the extension, reads a MicroNIR .sam file or a vendor
// CSV/XLSX table, labels its provenance and validates it.
SpectralData load_demo_input(const QString &path);

// Fails unless the record is a rectangular, finite, strictly increasing grid that covers the
// Classic-12 coordinates.
void validate_demo_spectrum(const SpectralData &data);

} // namespace norvessa
