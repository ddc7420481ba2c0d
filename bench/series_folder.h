#pragma once

// A folder of MicroNIR .sam files for the series benchmarks: `files` scans of 125 points in
// groups of five ("Sample1-1" …), written once per process and so read from a warm page cache.
#include "sam_builder.h"

#include <QFile>
#include <QTemporaryDir>
#include <cstdlib>

namespace norvessa::bench {

inline const QTemporaryDir &sam_series_folder(int files)
{
    static const QTemporaryDir dir = [files] {
        QTemporaryDir d;
        SamBuilder b;
        for (int i = 0; i < files; ++i) {
            b.name = QByteArray("Sample") + QByteArray::number(i / 5 + 1) + '-'
                + QByteArray::number(i % 5 + 1);
            for (int k = 0; k < 125; ++k)
                b.absorbance[size_t(k)] = 0.3 + 1e-3 * k + 1e-5 * i + 1e-4 * ((i * 7 + k) % 13);
            QFile f(d.filePath(QString::fromLatin1(b.name) + QStringLiteral(".sam")));
            if (!f.open(QIODevice::WriteOnly) || f.write(b.bytes()) < 0)
                std::abort();
        }
        return d;
    }();
    return dir;
}

} // namespace norvessa::bench
