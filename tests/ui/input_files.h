#pragma once

// Small vendor CSV tables for the window's opening and selection tests, written into a
// temporary folder: a sample-name column, then wavelengths from 1100 to 1700 nm.
#include <QFile>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <cmath>

namespace norvessa::test {

// Scans with these names; every scan has its own smooth curve, except the names listed as
// flat, whose values are all equal (a scan SNV cannot normalise).
inline QString write_scans_csv(const QTemporaryDir &dir, const QString &file_name,
    const QStringList &names, const QStringList &flat = {})
{
    QString text = QStringLiteral("Sample");
    for (int nm = 1100; nm <= 1700; nm += 5)
        text += u',' + QString::number(nm);
    text += u'\n';
    for (int row = 0; row < names.size(); ++row) {
        text += names[row];
        for (int nm = 1100, col = 0; nm <= 1700; nm += 5, ++col) {
            const double value = flat.contains(names[row])
                ? 0.5
                : 0.5 + 0.3 * std::sin(col * 0.05 + row * 0.7) + 0.001 * row;
            text += u',' + QString::number(value, 'g', 17);
        }
        text += u'\n';
    }
    const QString path = dir.filePath(file_name);
    QFile file(path);
    if (file.open(QIODevice::WriteOnly))
        file.write(text.toUtf8());
    return path;
}

// Names "group-1" ... "group-n" for each (group, n).
inline QStringList repeat_names(const std::vector<std::pair<QString, int>> &groups)
{
    QStringList names;
    for (const auto &[group, count] : groups) {
        for (int i = 1; i <= count; ++i)
            names << group + u'-' + QString::number(i);
    }
    return names;
}

} // namespace norvessa::test
