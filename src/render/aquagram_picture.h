#pragma once

#include "analysis/demo_analysis.h"
#include "render/aquagram_painter.h"

#include <QImage>
#include <QSize>

namespace norvessa {

// The chart of `analysis` as a picture of exactly `size` pixels: white canvas, every line
// visible, zoom 1, no hover, and a legend strip below it naming each line in its colour. The
// legend wraps into as many rows as the names need (at most half the picture); the chart takes
// the rest. Needs only a QGuiApplication (the offscreen platform will do).
// With intervals, the bands and significance markers as the window draws them.
QImage render_aquagram_picture(const DemoAnalysis &analysis, QSize size = QSize(1000, 800),
    const ChartTextLookup &texts = english_chart_text,
    std::shared_ptr<const IntervalResult> intervals = {});

} // namespace norvessa
