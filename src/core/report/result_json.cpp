#include "report/result_json.h"

#include "io/atomic_write.h"
#include "model/wamacs.h"
#include "report/palette.h"
#include "report/result_tables.h"
#include "util/error.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>

namespace norvessa {

namespace {

// Per coordinate {"lower", "upper"} and, for a derived row, "significant".
QJsonValue interval_json(const LineInterval &line)
{
    if (!line.available)
        return QJsonValue::Null;
    QJsonArray coordinates;
    for (Eigen::Index c = 0; c < line.lower.size(); ++c) {
        QJsonObject at;
        at.insert(QStringLiteral("lower"), line.lower[c]);
        at.insert(QStringLiteral("upper"), line.upper[c]);
        if (size_t(c) < line.significant.size())
            at.insert(QStringLiteral("significant"), bool(line.significant[size_t(c)]));
        coordinates.append(at);
    }
    return coordinates;
}

} // namespace

QByteArray result_json(const DemoAnalysis &analysis, const IntervalResult *intervals)
{
    if (intervals)
        require_matching_intervals(analysis, *intervals);
    QJsonArray coordinates;
    for (size_t i = 0; i < CLASSIC_12.size(); ++i) {
        QJsonObject c;
        c.insert(QStringLiteral("target_nm"), CLASSIC_12[i].target_nm);
        c.insert(QStringLiteral("measured_nm"),
                 i < static_cast<size_t>(analysis.coordinates_nm.size())
                     ? analysis.coordinates_nm[static_cast<Eigen::Index>(i)]
                     : 0.0);
        c.insert(QStringLiteral("assignment"), assignment_text(CLASSIC_12[i]));
        coordinates.append(c);
    }
    QJsonArray rows;
    for (Eigen::Index r = 0; r < analysis.data.rows(); ++r) {
        QJsonObject row;
        const auto index = static_cast<qsizetype>(r);
        row.insert(QStringLiteral("name"), analysis.group_names.value(index));
        row.insert(QStringLiteral("formula"), analysis.processed_formula(index));
        row.insert(QStringLiteral("repeat_count"),
                   index < static_cast<qsizetype>(analysis.group_repeat_counts.size())
                       ? analysis.group_repeat_counts[static_cast<size_t>(r)]
                       : 1);
        row.insert(QStringLiteral("color"), QString::fromLatin1(line_color(static_cast<int>(r))));
        QJsonArray values;
        for (Eigen::Index c = 0; c < analysis.data.cols(); ++c)
            values.append(analysis.data(r, c));
        row.insert(QStringLiteral("values"), values);
        if (intervals) {
            const LineInterval &line = intervals->lines[size_t(r)];
            row.insert(QStringLiteral("interval"), interval_json(line));
            row.insert(QStringLiteral("interval_n"), line.scans);
            if (!line.available)
                row.insert(QStringLiteral("interval_note"), interval_missing_text(line));
        }
        rows.append(row);
    }
    QJsonObject root;
    root.insert(QStringLiteral("source_name"), analysis.source_name);
    root.insert(QStringLiteral("source_type"), analysis.source_type);
    if (analysis.source_file_count)
        root.insert(QStringLiteral("file_count"), double(*analysis.source_file_count));
    root.insert(QStringLiteral("recipe_version"), analysis.recipe_version);
    root.insert(QStringLiteral("selected_group_names"),
                QJsonArray::fromStringList(analysis.selected_group_names));
    root.insert(QStringLiteral("coordinates"), coordinates);
    root.insert(QStringLiteral("rows"), rows);
    if (intervals) {
        const IntervalSettings &settings = intervals->settings;
        QJsonObject about;
        about.insert(QStringLiteral("replicates"), settings.replicates);
        about.insert(QStringLiteral("level"), settings.level);
        // JSON readers hold integers as doubles; a seed past 2^53 is kept as its digits.
        about.insert(QStringLiteral("seed"),
            settings.seed <= (std::uint64_t(1) << 53)
                ? QJsonValue(qint64(settings.seed))
                : QJsonValue(QString::number(qulonglong(settings.seed))));
        about.insert(QStringLiteral("definition"), interval_definition());
        if (intervals->overall_mean)
            about.insert(QStringLiteral("overall_mean"), interval_json(*intervals->overall_mean));
        root.insert(QStringLiteral("intervals"), about);
    }
    return QJsonDocument(root).toJson(QJsonDocument::Indented);
}

void write_result_json(
    const DemoAnalysis &analysis, const QString &path, const IntervalResult *intervals)
{
    const QByteArray bytes = result_json(analysis, intervals);
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
        throw write_failure(path, file.errorString());
}

} // namespace norvessa
