/*
 * Converts the settings enumerations to their stored texts and back through one constant table per
 * enumeration. The value_text overloads and the three ..._from_text functions hand their table to
 * a shared template in detail, which scans it from the front, so both directions read the same
 * rows. Changing a text here changes what is written and also stops values stored under the old
 * text from being recognised.
 */
#pragma once

#include <QString>
#include <array>
#include <optional>
#include <utility>

namespace norvessa {

// Enumerations of the settings store. Each member is stored and compared by its value text.

enum class ThemeName { LIGHT, AQUA, DARK };
enum class IndicatorName { MARINE, EMBER };
enum class CursorStyle { SYSTEM, WHITE, BLACK };

// Nothing ties the table to the enum: a new member needs its own row and a larger array count.
inline constexpr std::array<std::pair<ThemeName, const char *>, 3> THEME_NAME_TEXTS = { {
    { ThemeName::LIGHT, "Light" },
    { ThemeName::AQUA, "Aqua" },
    { ThemeName::DARK, "Dark" },
} };

inline constexpr std::array<std::pair<IndicatorName, const char *>, 2> INDICATOR_NAME_TEXTS = { {
    { IndicatorName::MARINE, "Marine" },
    { IndicatorName::EMBER, "Ember" },
} };

inline constexpr std::array<std::pair<CursorStyle, const char *>, 3> CURSOR_STYLE_TEXTS = { {
    { CursorStyle::SYSTEM, "System" },
    { CursorStyle::WHITE, "White" },
    { CursorStyle::BLACK, "Black" },
} };

namespace detail {

template <typename Enum, size_t N>
QString enum_text(const std::array<std::pair<Enum, const char *>, N> &table, Enum value)
{
    for (const auto &[member, text] : table) {
        if (member == value)
            return QString::fromLatin1(text);
    }
    // No row matched, for example for a member that was added to the enum but not to its table:
    // the result is a null string, not an error.
    return {};
}

// Exact, case-sensitive match against the value texts.
template <typename Enum, size_t N>
std::optional<Enum> enum_from_text(
    const std::array<std::pair<Enum, const char *>, N> &table, const QString &text)
{
    for (const auto &[member, value] : table) {
        if (text == QLatin1String(value))
            return member;
    }
    // An empty text ends here too, since no table holds an empty text; the caller chooses the
    // fallback.
    return std::nullopt;
}

} // namespace detail

inline QString value_text(ThemeName value)
{
    return detail::enum_text(THEME_NAME_TEXTS, value);
}
inline QString value_text(IndicatorName value)
{
    return detail::enum_text(INDICATOR_NAME_TEXTS, value);
}
inline QString value_text(CursorStyle value)
{
    return detail::enum_text(CURSOR_STYLE_TEXTS, value);
}

inline std::optional<ThemeName> theme_name_from_text(const QString &text)
{
    return detail::enum_from_text(THEME_NAME_TEXTS, text);
}
inline std::optional<IndicatorName> indicator_name_from_text(const QString &text)
{
    return detail::enum_from_text(INDICATOR_NAME_TEXTS, text);
}
inline std::optional<CursorStyle> cursor_style_from_text(const QString &text)
{
    return detail::enum_from_text(CURSOR_STYLE_TEXTS, text);
}

} // namespace norvessa
