/*
 * Turns the stored analysis fixtures into the program's own data types and compares computed
 * matrices with them. JSON goes through load_json_fixture, which checks the member sizes against
 * FIXTURE_SHAPES, and then through the json_ converters into vectors, matrices and string lists.
 * The converters accept malformed values silently, so the shape check has to come first. The
 * workbook twin is read from CSV with checks of its own, and agrees gives the numeric verdict that
 * tests wrap in EXPECT_TRUE.
 */
#pragma once

// Loading the numpy-made analysis fixtures (tests/fixtures/analysis/make_expected.py).
#include "analysis/recipe.h"
#include "model/spectral_data.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>
#include <QString>
#include <QStringList>
#include <algorithm>
#include <cmath>
#include <gtest/gtest.h>

namespace norvessa::testing {

// A recipe of the given steps, each with no options.
inline DemoRecipe recipe_of(const QStringList &steps)
{
    DemoRecipe recipe;
    recipe.version = QStringLiteral("test");
    // per_transform runs parallel to transforms, so a recipe of two steps needs two option
    // objects, even when both are empty.
    recipe.transforms = steps;
    for (qsizetype i = 0; i < steps.size(); ++i)
        recipe.per_transform.append(QJsonObject());
    return recipe;
}

// Builds the path without looking at the disk; a wrong name shows up when the caller opens the
// file.
inline QString analysis_fixture(const QString &name)
{
    return QStringLiteral(NORVESSA_FIXTURES_DIR "/analysis/") + name;
}

// What make_expected.py writes into each fixture (entries of an array or an object): a damaged or regenerated-wrong file must fail
// here, not leave the comparison loops of the tests with nothing to compare.
struct FixtureShape
{
    // A file has one row for each member it is checked on, so the same name appears several times.
    const char *file;
    const char *member;
    qsizetype size;
};
// A new fixture needs at least one row here, because load_json_fixture fails for a name it cannot
// find. A regenerated fixture with other sizes needs its rows changed too.
inline constexpr FixtureShape FIXTURE_SHAPES[] = {
    { "small_case.json", "wavelengths", 43 },
    { "small_case.json", "names", 13 },
    { "small_case.json", "spectra", 13 },
    { "small_case.json", "selected", 5 },
    { "small_case.json", "cases", 5 },
    { "small_case.json", "derived", 4 },
    { "workbook_twin_expected.json", "groups", 12 },
    { "workbook_twin_expected.json", "cases", 3 },
    { "demo_1_expected.json", "groups", 13 },
    { "demo_1_expected.json", "rows", 13 },
    { "spectra_case.json", "groups", 4 },
    { "spectra_case.json", "cases", 2 },
    { "intervals_case.json", "wavelengths", 101 },
    { "intervals_case.json", "names", 24 },
    { "intervals_case.json", "spectra", 24 },
    { "intervals_case.json", "lines", 7 },
    { "intervals_case.json", "cases", 5 },
    { "series_expected.json", "wavelengths", 125 },
    { "series_expected.json", "names", 35 },
    { "series_expected.json", "spectra", 35 },
    { "series_expected.json", "groups", 7 },
    { "series_expected.json", "cases", 2 },
};

// Failures are reported without ending the test, as the function must return an object; the caller
// goes on with whatever was parsed.
inline QJsonObject load_json_fixture(const QString &name)
{
    QFile file(analysis_fixture(name));
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << name.toStdString();
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(file.readAll(), &error);
    EXPECT_EQ(error.error, QJsonParseError::NoError)
        << name.toStdString() << ": " << error.errorString().toStdString() << " at "
        << error.offset;
    EXPECT_TRUE(document.isObject()) << name.toStdString();
    const QJsonObject fixture = document.object();
    bool known = false;
    for (const FixtureShape &shape : FIXTURE_SHAPES) {
        // The loop runs on after a match, since further rows may describe other members of the
        // same file.
        if (name != QLatin1String(shape.file))
            continue;
        known = true;
        const QJsonValue member = fixture.value(QLatin1String(shape.member));
        // A member that is absent or is neither array nor object gets -1, which equals no recorded
        // size. An absent list is thus told apart from an empty one, and both fail.
        const qsizetype size = member.isArray() ? member.toArray().size()
            : member.isObject()                 ? member.toObject().size()
                                                : -1;
        EXPECT_EQ(size, shape.size) << name.toStdString() << ": " << shape.member;
    }
    EXPECT_TRUE(known) << name.toStdString() << " has no recorded shape";
    return fixture;
}

// A value that is not an array gives a vector of length 0, and an entry that is not a number
// becomes 0.
inline Vector json_vector(const QJsonValue &value)
{
    const QJsonArray array = value.toArray();
    Vector v(array.size());
    for (qsizetype i = 0; i < array.size(); ++i)
        v[i] = array.at(i).toDouble();
    return v;
}

// The first row sets the width, and every other row must match it because assigning to a matrix
// row cannot resize it. No rows give a 0 x 0 matrix.
inline Matrix json_matrix(const QJsonValue &value)
{
    const QJsonArray rows = value.toArray();
    const qsizetype width = rows.isEmpty() ? 0 : rows.at(0).toArray().size();
    Matrix m(rows.size(), width);
    for (qsizetype r = 0; r < rows.size(); ++r)
        m.row(r) = json_vector(rows.at(r)).transpose();
    return m;
}

// An item that is not a string is kept as an empty string, so later names do not shift against
// their spectra.
inline QStringList json_strings(const QJsonValue &value)
{
    QStringList list;
    for (const QJsonValue &item : value.toArray())
        list.append(item.toString());
    return list;
}

// The small fixture as an opened input.
inline SpectralData small_case_data(const QJsonObject &fixture)
{
    SpectralData data;
    data.x_vars = json_vector(fixture.value("wavelengths"));
    data.y_data = json_matrix(fixture.value("spectra"));
    data.sample_names = json_strings(fixture.value("names"));
    return data;
}

// The workbook twin: header "Sample,<nm>...", then one "<name>,<values>..." line per scan.
inline SpectralData workbook_twin_data()
{
    QFile file(analysis_fixture(QStringLiteral("workbook_twin.csv")));
    EXPECT_TRUE(file.open(QIODevice::ReadOnly | QIODevice::Text));
    const QStringList lines = QString::fromUtf8(file.readAll()).split('\n', Qt::SkipEmptyParts);
    // 12 groups of 4 scans on 125 wavelengths, as make_expected.py writes it.
    EXPECT_EQ(lines.size(), 1 + 48);
    // 125 commas separate 126 fields: the "Sample" heading and 125 wavelengths.
    EXPECT_EQ(lines.value(0).count(u','), 125);
    SpectralData data;
    const QStringList header = lines.first().split(',');
    // Field 0 is the heading, so field i holds wavelength i - 1. The data lines below are shifted
    // the same way in both directions.
    data.x_vars.resize(header.size() - 1);
    for (qsizetype i = 1; i < header.size(); ++i)
        data.x_vars[i - 1] = header[i].toDouble();
    data.y_data.resize(lines.size() - 1, data.x_vars.size());
    for (qsizetype r = 1; r < lines.size(); ++r) {
        const QStringList fields = lines[r].split(',');
        EXPECT_EQ(fields.size(), header.size()) << "line " << r + 1;
        data.sample_names.append(fields[0]);
        // Bounded by both lengths, so a line with too many fields cannot write past the matrix
        // after its size check has failed.
        for (qsizetype c = 1; c < fields.size() && c < header.size(); ++c) {
            bool ok = false;
            data.y_data(r - 1, c - 1) = fields[c].toDouble(&ok);
            EXPECT_TRUE(ok) << "line " << r + 1 << ", field " << c + 1;
        }
    }
    return data;
}

// Agreement to 1e-12 relative; values near zero are held to 1e-12 absolute (the data are O(1)).
template <typename A, typename B>
::testing::AssertionResult agrees(const A &actual, const B &expected)
{
    // Shapes are compared first because the loops below index both operands with the bounds of the
    // first.
    if (actual.rows() != expected.rows() || actual.cols() != expected.cols())
        return ::testing::AssertionFailure() << "shape " << actual.rows() << "x" << actual.cols()
                                             << " vs " << expected.rows() << "x" << expected.cols();
    for (Eigen::Index r = 0; r < actual.rows(); ++r)
        for (Eigen::Index c = 0; c < actual.cols(); ++c) {
            const double a = actual(r, c);
            const double e = expected(r, c);
            // Written as a negated <= so that a NaN on either side counts as a disagreement, as
            // any comparison with NaN is false. An expected 250 allows a difference of 2.5e-10, an
            // expected 0.001 allows 1e-12.
            if (!(std::abs(a - e) <= 1e-12 * std::max(1.0, std::abs(e))))
                return ::testing::AssertionFailure()
                    << "at (" << r << ", " << c << "): " << a << " vs " << e;
        }
    return ::testing::AssertionSuccess();
}

} // namespace norvessa::testing
