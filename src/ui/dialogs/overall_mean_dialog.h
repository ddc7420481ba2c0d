#pragma once

#include "analysis/demo_analysis.h"
#include "analysis/intervals.h"

#include <QDialog>
#include <QString>
#include <QStringList>
#include <optional>

class QLabel;
class QPushButton;
class QTableWidget;
class QTimer;
class QToolButton;

namespace norvessa {

// The table as tab-separated text. With a selection: the rectangle of the rows and columns
// that hold a selected cell, unselected cells in it written empty, no header. Without one:
// the header line and every row. Lines are joined by a line feed, with none after the last.
QString overall_mean_table_tsv(const QTableWidget &table);

// The non-modal overall-mean table: per Classic-12 coordinate the assignment, the target and
// measured wavelengths and the mean over every plotted line, visible or hidden.
class OverallMeanDialog : public QDialog
{
    Q_OBJECT
public:
    static constexpr int COPY_FEEDBACK_MS = 1400;

    // `info_button` goes beside the heading; the dialog takes it over.
    OverallMeanDialog(QToolButton *info_button, QWidget *parent);

    void show_analysis(const DemoAnalysis &analysis);
    // Assignments and targets, "—" elsewhere; the selection and column widths stay.
    void show_empty();
    // With intervals on, two more columns with the overall mean's lower and upper bound (or
    // `missing` where it has none); null takes them away again.
    void show_intervals(const LineInterval *overall, const QString &lower_header,
        const QString &upper_header, const QString &missing);

    // Texts in the interface language. The copy button shows `copy_text` at once and forgets
    // any text remembered while "Copied" shows.
    void set_texts(const QString &title, const QString &note, const QStringList &headers,
        const QString &copy_text, const QString &copied_text, const QString &close_text);

    // Puts the table on the clipboard and shows `copied_text` on the button until 1400 ms
    // after the first of a run of presses.
    void copy_table();
    // Grows the dialog to hold the whole table at the current text size, up to the screen
    // (then the table scrolls); it never shrinks a size the user gave it.
    void fit_to_text();

    QLabel *heading = nullptr;
    QLabel *note = nullptr;
    QTableWidget *table = nullptr;
    QPushButton *close_button = nullptr;
    QPushButton *copy_button = nullptr;
    QTimer *copy_feedback_timer = nullptr;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void fill_fixed_columns();
    void fit_columns();
    void fit_last_column();
    void set_cell(int row, int column, const QString &text);
    void restore_copy_button_text();

    std::optional<QString> remembered_copy_text_;
    QStringList interval_headers_;
    bool refit_pending_ = false;
    int contents_width_ = 0; // of every column at its contents' width
    int row_height_ = 0; // at the opening
    QString copy_text_ = QStringLiteral("Copy table");
    QString copied_text_ = QStringLiteral("Copied");
};

} // namespace norvessa
