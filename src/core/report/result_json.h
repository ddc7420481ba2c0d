#pragma once

#include "analysis/demo_analysis.h"
#include "analysis/intervals.h"

#include <QByteArray>
#include <QString>

namespace norvessa {

// The whole result as JSON: provenance, the twelve coordinates and every plotted line. With
// intervals, an "intervals" object (B, L, seed, definition) and per line an "interval" object
// per coordinate.
QByteArray result_json(const DemoAnalysis &analysis, const IntervalResult *intervals = nullptr);

// Writes result_json atomically; throws Error when the file cannot be written.
void write_result_json(
    const DemoAnalysis &analysis, const QString &path, const IntervalResult *intervals = nullptr);

} // namespace norvessa
