/*
 * Keeps the user's preferences in a QSettings store and creates the program's writable folders.
 * Stored values may come back as numbers, text or lists, depending on the store and on hand edits,
 * so getters pass them through small converters that return nothing for an unusable type. The
 * getter then falls back to its own default. Some setters bring a value into range before writing,
 * while others store it as given and leave checks to the getter. The folder functions build on one
 * another from the application data folder down.
 */
#include "config/settings.h"

#include "model/interval_limits.h"
#include "resources.h"

#include <QDir>
#include <QStandardPaths>
#include <QStringList>
#include <QVariant>
#include <algorithm>
#include <cmath>
#include <limits>

namespace norvessa {

// Must stay above APP_NAME, which reads it while the globals are initialized in order of
// definition. Just the exact text "1" turns it on; "true" does not.
const bool QA_MODE = qgetenv("NORVESSA_QA_MODE") == "1";
const QString APP_NAME = QA_MODE ? QStringLiteral("Norvessa QA") : QStringLiteral("Norvessa");

namespace {

// These strings are the names inside the user's store. Changing one leaves the value saved under
// the old name unread, and the preference falls back to its default.
const QString KEY_THEME = QStringLiteral("appearance/theme");
const QString KEY_DEMO_THEME = QStringLiteral("demo/appearance_theme");
const QString KEY_DEMO_LANGUAGE = QStringLiteral("demo/language");
const QString KEY_DEMO_FONT_SCALE = QStringLiteral("demo/font_scale");
const QString KEY_CI_REPLICATES = QStringLiteral("analysis/ci_replicates");
const QString KEY_CI_LEVEL = QStringLiteral("analysis/ci_level");
const QString KEY_CI_SEED = QStringLiteral("analysis/ci_seed");
const QString KEY_INDICATOR = QStringLiteral("appearance/indicator");
const QString KEY_DISPLAY_SCALE = QStringLiteral("appearance/display_scale");
const QString KEY_TEXT_SIZE = QStringLiteral("appearance/text_size");
const QString KEY_FONT_FAMILY = QStringLiteral("appearance/font_family");
const QString KEY_AQUAGRAM_BACKGROUND = QStringLiteral("appearance/aquagram_background");
const QString KEY_GUIDE_ENABLED = QStringLiteral("appearance/guide_enabled");
const QString KEY_ASPECT_RATIO = QStringLiteral("appearance/aspect_ratio");
const QString KEY_INDICATORS_ENABLED = QStringLiteral("appearance/indicators_enabled");
const QString KEY_LANGUAGE = QStringLiteral("appearance/language");
const QString KEY_CURSOR_STYLE = QStringLiteral("appearance/cursor_style");
const QString KEY_BROWSE_PATH = QStringLiteral("paths/browse");
const QString KEY_SAVE_PATH = QStringLiteral("paths/save");
const QString KEY_DATASET_PATH = QStringLiteral("paths/dataset");
const QString KEY_TEMPLATE_PATH = QStringLiteral("paths/template");
const QString KEY_WINDOW_GEOMETRY = QStringLiteral("window/geometry");
const QString KEY_SPLITTER_SIZES = QStringLiteral("window/splitter_sizes");
const QString KEY_SPLITTER_SCALE = QStringLiteral("window/splitter_scale");

std::optional<int> integer_from_text(const QString &text)
{
    bool ok = false;
    // Base 10 is fixed, so "0x10" is refused, as are "12.5" and numbers too large for an int.
    const int value = text.trimmed().toInt(&ok, 10);
    return ok ? std::optional<int>(value) : std::nullopt;
}

// The stored value as an integer, or nothing when it is not one (12.5, "large", a list).
std::optional<int> integer_of(const QVariant &v)
{
    switch (v.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort: {
        bool ok = false;
        const qlonglong value = v.toLongLong(&ok);
        // The range is tested on the 64-bit value before narrowing; 5000000000 gives nothing
        // instead of a wrapped number.
        if (!ok || value < std::numeric_limits<int>::min()
            || value > std::numeric_limits<int>::max())
            return std::nullopt;
        return static_cast<int>(value);
    }
    case QMetaType::Double:
    case QMetaType::Float: {
        const double value = v.toDouble();
        // Whole numbers pass (12.0 gives 12) and 12.5 does not. The range test has to come before
        // the cast, since converting a double that does not fit an int is undefined.
        if (!std::isfinite(value) || value != std::trunc(value)
            || value < std::numeric_limits<int>::min() || value > std::numeric_limits<int>::max())
            return std::nullopt;
        return static_cast<int>(value);
    }
    case QMetaType::QString:
        return integer_from_text(v.toString());
    case QMetaType::QByteArray:
        return integer_from_text(QString::fromUtf8(v.toByteArray()));
    // An absent key arrives as an invalid variant and ends here, which is how the callers reach
    // their defaults. A stored bool is not taken as a number either.
    default:
        return std::nullopt;
    }
}

// The stored value as text. A hand-edited INI line with bare commas reads back as a list;
// joining it again gives the text the user wrote.
std::optional<QString> text_of(const QVariant &v)
{
    switch (v.typeId()) {
    case QMetaType::QString:
        return v.toString();
    case QMetaType::QStringList:
        return v.toStringList().join(QStringLiteral(", "));
    case QMetaType::QByteArray:
        return QString::fromUtf8(v.toByteArray());
    case QMetaType::Bool:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Double:
        return v.toString();
    default:
        return std::nullopt;
    }
}

std::optional<bool> boolean_of(const QVariant &v)
{
    if (v.typeId() == QMetaType::Bool)
        return v.toBool();
    // Text is held back from the number rule and must match one of the words below. A stored
    // number 2 is therefore true, while the text "2" gives nothing.
    if (const auto number = integer_of(v); number && v.typeId() != QMetaType::QString)
        return *number != 0;
    if (const auto text = text_of(v)) {
        const QString t = text->trimmed().toLower();
        if (t == u"true" || t == u"1" || t == u"yes" || t == u"on")
            return true;
        if (t == u"false" || t == u"0" || t == u"no" || t == u"off")
            return false;
    }
    return std::nullopt;
}

std::optional<std::vector<int>> integers_of(const QStringList &pieces)
{
    std::vector<int> values;
    values.reserve(pieces.size());
    for (const QString &piece : pieces) {
        const auto value = integer_from_text(piece);
        // One bad piece rejects the whole list, so a caller does not get sizes shifted to the
        // wrong place. An empty list gives an empty vector, not a missing value.
        if (!value)
            return std::nullopt;
        values.push_back(*value);
    }
    return values;
}

} // namespace

int snap_demo_font_scale(double percent)
{
    // NaN has to go first: it would pass through both clamps and reach the cast to int.
    if (std::isnan(percent))
        return 100;
    // Truncate toward zero first, then round the tenths half to even.
    const double truncated = std::trunc(std::clamp(percent, -1e9, 1e9));
    // nearbyint rounds ties to even under the default rounding mode. 105.9 is cut to 105, gives
    // 10.5, then 10, and so 100; 115 gives 11.5, then 12, and so 120.
    const double snapped = std::nearbyint(truncated / DEMO_FONT_SCALE_STEP) * DEMO_FONT_SCALE_STEP;
    return static_cast<int>(
        std::clamp(snapped, double(DEMO_FONT_SCALE_MIN), double(DEMO_FONT_SCALE_MAX)));
}

// APP_NAME selects the store, so a Settings object must not be created while another file's
// globals are still being initialized, when APP_NAME may not be set yet.
Settings::Settings()
    : store_(std::make_unique<QSettings>(
        QSettings::NativeFormat, QSettings::UserScope, ORG_NAME, APP_NAME))
{ }

// Destroying the QSettings handle writes out changes that are still pending.
Settings::~Settings() = default;

ThemeName Settings::theme() const
{
    // Missing or unusable text goes to the parser as an empty string, and a name the parser does
    // not know ends in the default. The demo theme works the same way under its own key, with
    // LIGHT as its default.
    return theme_name_from_text(text_of(store_->value(KEY_THEME)).value_or(QString()))
        .value_or(ThemeName::AQUA);
}

void Settings::set_theme(ThemeName value)
{
    store_->setValue(KEY_THEME, value_text(value));
}

ThemeName Settings::demo_theme() const
{
    return theme_name_from_text(text_of(store_->value(KEY_DEMO_THEME)).value_or(QString()))
        .value_or(ThemeName::LIGHT);
}

void Settings::set_demo_theme(ThemeName value)
{
    store_->setValue(KEY_DEMO_THEME, value_text(value));
}

QString Settings::demo_language() const
{
    const QString text = text_of(store_->value(KEY_DEMO_LANGUAGE)).value_or(QString());
    // The match is exact, including case. The setter does not check, so a language other than
    // these two is stored but reads back as English.
    if (text == u"English" || text == u"Japanese")
        return text;
    return QStringLiteral("English");
}

void Settings::set_demo_language(const QString &value)
{
    store_->setValue(KEY_DEMO_LANGUAGE, value);
}

int Settings::demo_font_scale() const
{
    const auto value = integer_of(store_->value(KEY_DEMO_FONT_SCALE, 100));
    // Out of range reads as the default, not clamped: 250 is 100, not 200.
    if (!value || *value < DEMO_FONT_SCALE_MIN || *value > DEMO_FONT_SCALE_MAX)
        return 100;
    // A hand-edited value inside the range can still lie off the grid: 94 reads as 90 and 96 as
    // 100.
    return snap_demo_font_scale(*value);
}

void Settings::set_demo_font_scale(int value)
{
    // Snapping also clamps, so setting 250 stores 200, unlike a 250 already in the store, which
    // reads as 100.
    store_->setValue(KEY_DEMO_FONT_SCALE, snap_demo_font_scale(value));
}

int Settings::ci_replicates() const
{
    const auto value = integer_of(store_->value(KEY_CI_REPLICATES));
    if (!value || *value < CI_REPLICATES_MIN || *value > CI_REPLICATES_MAX)
        return CI_REPLICATES_DEFAULT;
    return *value;
}

void Settings::set_ci_replicates(int value)
{
    store_->setValue(KEY_CI_REPLICATES, std::clamp(value, CI_REPLICATES_MIN, CI_REPLICATES_MAX));
}

double Settings::ci_level() const
{
    const QVariant stored = store_->value(KEY_CI_LEVEL);
    bool ok = false;
    // Text is trimmed and parsed here because an INI store hands numbers back as text. The decimal
    // sign must be a point, whatever the user's locale.
    const double value = stored.typeId() == QMetaType::QString
        ? stored.toString().trimmed().toDouble(&ok)
        : stored.toDouble(&ok);
    // Written as a negated range test so that NaN, which fails every comparison, also gives the
    // default.
    if (!ok || !(value >= CI_LEVEL_MIN && value <= CI_LEVEL_MAX))
        return CI_LEVEL_DEFAULT;
    return value;
}

void Settings::set_ci_level(double value)
{
    // std::clamp would hand NaN back unchanged, so it is replaced first.
    if (std::isnan(value))
        value = CI_LEVEL_DEFAULT;
    store_->setValue(KEY_CI_LEVEL, std::clamp(value, CI_LEVEL_MIN, CI_LEVEL_MAX));
}

std::uint64_t Settings::ci_seed() const
{
    const QVariant stored = store_->value(KEY_CI_SEED);
    bool ok = false;
    qulonglong value = 0;
    switch (stored.typeId()) {
    case QMetaType::QString:
        // Digits only: toULongLong would take "-1" as the largest value.
        if (const QString text = stored.toString().trimmed();
            !text.isEmpty() && text.front().isDigit())
            value = text.toULongLong(&ok, 10);
        break;
    case QMetaType::Int:
    case QMetaType::LongLong:
        // A negative number is refused here; the converted value on the next line is then not
        // used.
        ok = stored.toLongLong() >= 0;
        value = qulonglong(stored.toLongLong());
        break;
    case QMetaType::UInt:
    case QMetaType::ULongLong:
        value = stored.toULongLong(&ok);
        break;
    default:
        break;
    }
    // Text too large for 64 bits, such as 18446744073709551616, leaves ok false, as does a type
    // not listed above, and the default seed is used.
    return ok ? std::uint64_t(value) : CI_SEED_DEFAULT;
}

void Settings::set_ci_seed(std::uint64_t value)
{
    // As text: every 64-bit value reads back exactly from the INI store.
    store_->setValue(KEY_CI_SEED, QString::number(qulonglong(value)));
}

IndicatorName Settings::indicator() const
{
    return indicator_name_from_text(text_of(store_->value(KEY_INDICATOR)).value_or(QString()))
        .value_or(IndicatorName::MARINE);
}

void Settings::set_indicator(IndicatorName value)
{
    store_->setValue(KEY_INDICATOR, value_text(value));
}

int Settings::display_scale() const
{
    // No range is applied here or in the setter: whatever integer is stored is returned. The same
    // holds for the text size and the splitter scale.
    return integer_of(store_->value(KEY_DISPLAY_SCALE, 100)).value_or(100);
}

void Settings::set_display_scale(int value)
{
    store_->setValue(KEY_DISPLAY_SCALE, value);
}

int Settings::text_size() const
{
    return integer_of(store_->value(KEY_TEXT_SIZE, 10)).value_or(10);
}

void Settings::set_text_size(int value)
{
    store_->setValue(KEY_TEXT_SIZE, value);
}

QString Settings::font_family() const
{
    return text_of(store_->value(KEY_FONT_FAMILY)).value_or(QStringLiteral("Calibri"));
}

void Settings::set_font_family(const QString &value)
{
    store_->setValue(KEY_FONT_FAMILY, value);
}

QString Settings::aquagram_background() const
{
    // The setter stores the text unchecked, so this test decides what counts: "#FFF" is returned
    // as it is, while "#12345", with six characters, reads as white.
    const QString text = text_of(store_->value(KEY_AQUAGRAM_BACKGROUND)).value_or(QString());
    // Only the shape is checked: "#" and 4, 7 or 9 characters in all.
    if (text.startsWith(u'#') && (text.size() == 4 || text.size() == 7 || text.size() == 9))
        return text;
    return QStringLiteral("#FFFFFF");
}

void Settings::set_aquagram_background(const QString &value)
{
    store_->setValue(KEY_AQUAGRAM_BACKGROUND, value);
}

bool Settings::guide_enabled() const
{
    // Text that is neither a yes nor a no word counts as absent: "off" disables the guide, "maybe"
    // leaves it enabled.
    return boolean_of(store_->value(KEY_GUIDE_ENABLED)).value_or(true);
}

void Settings::set_guide_enabled(bool value)
{
    store_->setValue(KEY_GUIDE_ENABLED, value);
}

QString Settings::aspect_ratio() const
{
    return text_of(store_->value(KEY_ASPECT_RATIO)).value_or(QStringLiteral("Auto"));
}

void Settings::set_aspect_ratio(const QString &value)
{
    store_->setValue(KEY_ASPECT_RATIO, value);
}

bool Settings::indicators_enabled() const
{
    return boolean_of(store_->value(KEY_INDICATORS_ENABLED)).value_or(true);
}

void Settings::set_indicators_enabled(bool value)
{
    store_->setValue(KEY_INDICATORS_ENABLED, value);
}

QString Settings::language() const
{
    return text_of(store_->value(KEY_LANGUAGE)).value_or(QStringLiteral("English"));
}

void Settings::set_language(const QString &value)
{
    store_->setValue(KEY_LANGUAGE, value);
}

CursorStyle Settings::cursor_style() const
{
    return cursor_style_from_text(text_of(store_->value(KEY_CURSOR_STYLE)).value_or(QString()))
        .value_or(CursorStyle::SYSTEM);
}

void Settings::set_cursor_style(CursorStyle value)
{
    store_->setValue(KEY_CURSOR_STYLE, value_text(value));
}

QString Settings::default_browse_path() const
{
    return text_of(store_->value(KEY_BROWSE_PATH)).value_or(QString());
}

void Settings::set_default_browse_path(const QString &value)
{
    store_->setValue(KEY_BROWSE_PATH, value);
}

QString Settings::default_save_path() const
{
    return text_of(store_->value(KEY_SAVE_PATH)).value_or(QString());
}

void Settings::set_default_save_path(const QString &value)
{
    store_->setValue(KEY_SAVE_PATH, value);
}

QString Settings::default_dataset_path() const
{
    // Tested with an if instead of value_or(), so the program's root folder is looked up just when
    // no path is stored.
    if (const auto text = text_of(store_->value(KEY_DATASET_PATH)))
        return *text;
    return QDir(program_root_folder()).filePath(QStringLiteral("Saved Datasets"));
}

void Settings::set_default_dataset_path(const QString &value)
{
    store_->setValue(KEY_DATASET_PATH, value);
}

QString Settings::default_template_path() const
{
    return text_of(store_->value(KEY_TEMPLATE_PATH)).value_or(QString());
}

void Settings::set_default_template_path(const QString &value)
{
    store_->setValue(KEY_TEMPLATE_PATH, value);
}

std::optional<QByteArray> Settings::window_geometry() const
{
    const QVariant v = store_->value(KEY_WINDOW_GEOMETRY);
    // The geometry is an opaque block of bytes, so a value of another type is treated as none
    // saved and not converted.
    if (v.typeId() != QMetaType::QByteArray)
        return std::nullopt;
    return v.toByteArray();
}

void Settings::set_window_geometry(const QByteArray &value)
{
    store_->setValue(KEY_WINDOW_GEOMETRY, value);
}

std::optional<std::vector<int>> Settings::splitter_sizes() const
{
    const QVariant v = store_->value(KEY_SPLITTER_SIZES);
    // The setter writes a list of texts, but a list of one can come back from an INI store as
    // plain text, and a hand-edited value may be a quoted string. Each form is brought to text
    // pieces, so integers_of() judges them all alike.
    switch (v.typeId()) {
    case QMetaType::QStringList:
        return integers_of(v.toStringList());
    case QMetaType::QVariantList: {
        QStringList pieces;
        for (const QVariant &element : v.toList()) {
            const auto value = integer_of(element);
            if (!value)
                return std::nullopt;
            pieces.append(QString::number(*value));
        }
        return integers_of(pieces);
    }
    case QMetaType::QString: {
        QStringList pieces;
        for (const QString &piece : v.toString().split(u',')) {
            // Empty pieces are skipped in this form: "300, ,500" gives 300 and 500, while "300,x"
            // gives nothing. In a stored list of texts an empty piece rejects the list.
            if (!piece.trimmed().isEmpty())
                pieces.append(piece.trimmed());
        }
        return integers_of(pieces);
    }
    default:
        return std::nullopt;
    }
}

void Settings::set_splitter_sizes(const std::vector<int> &value)
{
    QStringList texts;
    for (int size : value)
        texts.append(QString::number(size));
    store_->setValue(KEY_SPLITTER_SIZES, texts);
}

int Settings::splitter_scale() const
{
    return integer_of(store_->value(KEY_SPLITTER_SCALE, 100)).value_or(100);
}

void Settings::set_splitter_scale(int value)
{
    store_->setValue(KEY_SPLITTER_SCALE, value);
}

namespace {

QString made_folder(const QString &path)
{
    // mkpath() also creates missing parents and accepts a folder that already exists, so calling
    // this repeatedly is harmless. Returning the path lets the callers below nest their folders.
    QDir().mkpath(path);
    return path;
}

} // namespace

QString app_data_dir()
{
    const QString base = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    // Using APP_NAME as the last part keeps the folders of QA runs apart from those of normal
    // runs.
    return made_folder(QDir(base).filePath(APP_NAME));
}

QString projects_dir()
{
    return made_folder(QDir(app_data_dir()).filePath(QStringLiteral("Projects")));
}

QString templates_dir()
{
    const QString root
        = made_folder(QDir(app_data_dir()).filePath(QStringLiteral("Saved Templates")));
    // Both subfolders are made on each call, but the root is what is returned; a caller appends
    // "transformation" or "algorithm" itself.
    made_folder(QDir(root).filePath(QStringLiteral("transformation")));
    made_folder(QDir(root).filePath(QStringLiteral("algorithm")));
    return root;
}

} // namespace norvessa
