/*
 * Builds the indented JSON document of an analysis and saves it. The document is first written
 * with a single mark in place of its rows; each row is then turned into text by itself and spliced
 * in at the mark, so only one row at a time exists as a JSON tree. The finished text is still held
 * whole in memory. Intervals are optional, and their keys appear only when they are passed in.
 */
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
    // Null tells a reader that there is no interval, as distinct from an interval without
    // coordinates.
    if (!line.available)
        return QJsonValue::Null;
    QJsonArray coordinates;
    for (Eigen::Index c = 0; c < line.lower.size(); ++c) {
        QJsonObject at;
        at.insert(QStringLiteral("lower"), line.lower[c]);
        at.insert(QStringLiteral("upper"), line.upper[c]);
        // The flags may be fewer than the bounds, or none at all; the key is then left out rather
        // than written as false.
        if (size_t(c) < line.significant.size())
            at.insert(QStringLiteral("significant"), bool(line.significant[size_t(c)]));
        coordinates.append(at);
    }
    return coordinates;
}

} // namespace

namespace {

QJsonObject row_json(
    const DemoAnalysis &analysis, Eigen::Index r, const IntervalResult *intervals)
{
    QJsonObject row;
    const auto index = static_cast<qsizetype>(r);
    row.insert(QStringLiteral("name"), analysis.group_names.value(index));
    row.insert(QStringLiteral("formula"), analysis.processed_formula(index));
    row.insert(QStringLiteral("repeat_count"),
               index < static_cast<qsizetype>(analysis.group_repeat_counts.size())
                   ? analysis.group_repeat_counts[static_cast<size_t>(r)]
                   : 1);
    // Colours repeat after nine rows: row 9 gets "#0070c0" again, like row 0.
    row.insert(QStringLiteral("color"), QString::fromLatin1(line_color(static_cast<int>(r))));
    QJsonArray values;
    for (Eigen::Index c = 0; c < analysis.data.cols(); ++c)
        values.append(analysis.data(r, c));
    row.insert(QStringLiteral("values"), values);
    if (intervals) {
        // Indexed without a check here; result_json calls require_matching_intervals before it
        // builds any row.
        const LineInterval &line = intervals->lines[size_t(r)];
        row.insert(QStringLiteral("interval"), interval_json(line));
        row.insert(QStringLiteral("interval_n"), line.scans);
        if (!line.available)
            row.insert(QStringLiteral("interval_note"), interval_missing_text(line));
    }
    return row;
}

// Stands for the rows in the document written around them.
const QString ROWS_MARK = QStringLiteral("\u0001rows\u0001");

} // namespace

QByteArray result_json(const DemoAnalysis &analysis, const IntervalResult *intervals)
{
    if (intervals)
        require_matching_intervals(analysis, *intervals);
    QJsonArray coordinates;
    for (size_t i = 0; i < CLASSIC_12.size(); ++i) {
        QJsonObject c;
        c.insert(QStringLiteral("target_nm"), CLASSIC_12[i].target_nm);
        // The coordinate list always has the length of CLASSIC_12; a position the analysis does
        // not cover is written as 0.0.
        c.insert(QStringLiteral("measured_nm"),
                 i < static_cast<size_t>(analysis.coordinates_nm.size())
                     ? analysis.coordinates_nm[static_cast<Eigen::Index>(i)]
                     : 0.0);
        c.insert(QStringLiteral("assignment"), assignment_text(CLASSIC_12[i]));
        coordinates.append(c);
    }
    const Eigen::Index lines = analysis.data.rows();
    QJsonObject root;
    root.insert(QStringLiteral("source_name"), analysis.source_name);
    root.insert(QStringLiteral("source_type"), analysis.source_type);
    if (analysis.source_file_count)
        root.insert(QStringLiteral("file_count"), double(*analysis.source_file_count));
    root.insert(QStringLiteral("recipe_version"), analysis.recipe_version);
    root.insert(QStringLiteral("selected_group_names"),
                QJsonArray::fromStringList(analysis.selected_group_names));
    root.insert(QStringLiteral("coordinates"), coordinates);
    // The one-element array makes the writer put the mark on a line of its own, where a row would
    // start. Without rows the empty array is already final.
    root.insert(QStringLiteral("rows"), lines > 0 ? QJsonArray { ROWS_MARK } : QJsonArray());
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
    const QByteArray around = QJsonDocument(root).toJson(QJsonDocument::Indented);
    if (lines == 0)
        return around;
    // A million lines as one tree of JSON values would cost many times their text: each row is
    // written on its own and put where the mark stands, indented as the whole document's
    // writer indents it (four spaces a level; a row is two levels down).
    const QByteArray key = "\n    \"rows\": [\n";
    // The JSON writer escapes the control character, so the search is for its six-character escape
    // and not for the raw byte. Real line breaks are escaped inside JSON strings too, so no name
    // in the document can imitate the key or the mark.
    const QByteArray mark = "        \"\\u0001rows\\u0001\"\n";
    // Points just past the opening bracket's newline. If the key is not found, indexOf gives -1
    // and `at` becomes 14, below the key's 15 bytes, which the next test catches.
    const qsizetype at = around.indexOf(key) + key.size();
    if (at < key.size() || around.mid(at, mark.size()) != mark) {
        // Not where this writer puts it: the whole tree, then, as one document.
        QJsonArray rows;
        for (Eigen::Index r = 0; r < lines; ++r)
            rows.append(row_json(analysis, r, intervals));
        // Inserting under the same key replaces the mark.
        root.insert(QStringLiteral("rows"), rows);
        return QJsonDocument(root).toJson(QJsonDocument::Indented);
    }
    QByteArray out;
    for (Eigen::Index r = 0; r < lines; ++r) {
        QByteArray row
            = QJsonDocument(row_json(analysis, r, intervals)).toJson(QJsonDocument::Indented);
        row.chop(1); // its closing newline; the document's own follows the last row
        if (r == 0) {
            // An estimate from the first row, with an eighth and 64 bytes added for indentation
            // and longer rows: 800 bytes reserve 964 a row. A low guess only costs a reallocation.
            out.reserve(around.size() + (row.size() + row.size() / 8 + 64) * qsizetype(lines));
            out.append(around.constData(), at);
        } else {
            out.append(",\n");
        }
        // Each line of the row is moved in by eight spaces. The last line has no newline left, so
        // indexOf gives -1 and the row's size ends the loop. Splitting at newlines is sound
        // because JSON escapes those inside strings.
        for (qsizetype from = 0; from < row.size();) {
            const qsizetype end = row.indexOf('\n', from);
            const qsizetype next = end < 0 ? row.size() : end + 1;
            out.append("        ").append(row.constData() + from, next - from);
            from = next;
        }
    }
    // Resumes on the mark's own newline, one byte before its end, because the last row lost its
    // newline above. With `at` at 100 and the 27-byte mark, the tail starts at 126.
    out.append(around.constData() + at + mark.size() - 1, around.size() - at - mark.size() + 1);
    return out;
}

void write_result_json(
    const DemoAnalysis &analysis, const QString &path, const IntervalResult *intervals)
{
    // Built before the file is opened, so an analysis that throws here leaves an existing file
    // alone.
    const QByteArray bytes = result_json(analysis, intervals);
    QSaveFile file(path);
    // QSaveFile writes to a temporary file and replaces the target only in commit, so a failed or
    // short write keeps the previous report intact.
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
        throw write_failure(path, file.errorString());
}

} // namespace norvessa
