#pragma once

#include "io/cell_grid.h"

#include <QString>
#include <QStringList>

#include <vector>

namespace norvessa::testing {

// A grid written out row by row, each cell as "-" (no value), "N:<number text>" or
// "T:<text>", so a failing comparison shows the whole sheet.
inline std::vector<QStringList> describe(const CellGrid &grid)
{
    std::vector<QStringList> rows;
    for (qsizetype r = 0; r < grid.row_count(); ++r) {
        QStringList row;
        for (qsizetype c = 0; c < grid.cell_count(r); ++c) {
            const CellGrid::Cell &cell = grid.cell(r, c);
            switch (cell.kind) {
            case CellGrid::Kind::None:
                row << QStringLiteral("-");
                break;
            case CellGrid::Kind::Number:
                row << QStringLiteral("N:") + grid.view(cell).toString();
                break;
            case CellGrid::Kind::Text:
                row << QStringLiteral("T:") + grid.view(cell).toString();
                break;
            }
        }
        rows.push_back(row);
    }
    return rows;
}

} // namespace norvessa::testing
