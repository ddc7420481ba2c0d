#pragma once

#include "analysis/repeat_groups.h"

#include <QString>
#include <QStringList>

namespace norvessa {

// The four keyed texts of the repeat warnings, with their {placeholders}; English by default,
// the window passes its localized texts.
struct RepeatWarningTexts
{
    QString count_warning = QStringLiteral("Repeat-count warning: expected {expected}; review {details}.");
    QString duplicate = QStringLiteral("duplicate {numbers}");
    QString missing = QStringLiteral("missing {numbers}");
    QString label_warning = QStringLiteral("Repeat-label warning: {details}.");
    // Between the groups a warning names, and between a group's duplicate and missing numbers.
    QString list_separator = QStringLiteral(", ");
    QString part_separator = QStringLiteral("; ");
};

// At most two warnings, count warning first; each names at most the first twelve groups.
QStringList repeat_warnings(const DemoRepeatSummary &summary, const RepeatWarningTexts &texts = {});

} // namespace norvessa
