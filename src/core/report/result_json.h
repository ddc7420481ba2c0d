#pragma once

#include "analysis/demo_analysis.h"

#include <QByteArray>
#include <QString>

namespace norvessa {

// The whole result as JSON: provenance, the twelve coordinates and every plotted line.
QByteArray result_json(const DemoAnalysis &analysis);

// Writes result_json atomically; throws Error when the file cannot be written.
void write_result_json(const DemoAnalysis &analysis, const QString &path);

} // namespace norvessa
