#pragma once

#include "model/spectral_data.h"

#include <QString>
#include <QStringList>
#include <functional>

namespace norvessa {

// The most files one series may hold; beyond it the open is refused before any file is read.
inline constexpr qsizetype SAM_SERIES_LIMIT = 100'000;

// How far a series read has come: `done` of `total` files read. Called on the thread that
// started the read, with counts that never go down, ending with done == total on success.
using SeriesProgress = std::function<void(qsizetype done, qsizetype total)>;

struct SamSeriesOptions
{
    qsizetype max_files = SAM_SERIES_LIMIT;
    SeriesProgress progress;
};

// The .sam files of one folder (not its subfolders), in series order, and how many other
// files sit beside them.
struct SamFolderListing
{
    QStringList sam_paths;
    qsizetype ignored_files = 0;
};

// Natural file-name order: digit runs compare by their value ("Basalt-2" before "Basalt-10"),
// the rest without regard to letter case; names that still tie go by the full path.
void sort_series_paths(QStringList &paths);

// Lists the folder's .sam files (any letter case) in series order; fails with a sentence when
// the folder cannot be read.
SamFolderListing list_sam_folder(const QString &folder);

// One input from several MicroNIR .sam files: one row per file in series order, each named as a
// single file names its scan. All files must share one wavelength axis (to 1e-6 nm). Any file
// that cannot be read fails the whole read with its own message after its name. Files are read
// on the task threads; only the absorbance values are kept.
SpectralData load_sam_series(const QStringList &paths, const SamSeriesOptions &options = {});

// The same for the .sam files of a folder; the files left out are counted in
// t_meta.series->ignored_files.
SpectralData load_sam_folder(const QString &folder, const SamSeriesOptions &options = {});

} // namespace norvessa
