#pragma once

#include "io/sam/sam_series.h"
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

// A vendor table by its extension (.csv or .xlsx, any letter case).
bool is_table_path(const QString &path);

// Several paths as one input. One path opens as load_demo_input opens it, unless it is a folder,
// whose .sam files then open as one series. Several paths open as one series of .sam files,
// except that with a table among them the first path opens alone, as a single file would.
SpectralData load_demo_inputs(const QStringList &paths, const SamSeriesOptions &options = {});

// Fails unless the record is a rectangular, finite, strictly increasing grid that covers the
// Classic-12 coordinates.
void validate_demo_spectrum(const SpectralData &data);

} // namespace norvessa
