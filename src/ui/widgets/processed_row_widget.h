#pragma once

#include <QIcon>
#include <QString>
#include <QWidget>

class QLabel;
class QMouseEvent;
class QToolButton;

namespace norvessa {

// One row of the processing page's inputs list: the checkbox that chooses the row for the
// aquagram, its colour dot, its name and, for derived rows, rename and delete buttons.
// A left press on the name, the dot or empty space flips the checkbox; the buttons take their
// own presses, so one click changes the checkbox at most once.
class ProcessedRowWidget : public QWidget
{
    Q_OBJECT
public:
    // The texts a row shows, composed by the window in its current language.
    struct Texts
    {
        QString checkbox_accessible;
        QString rename_tooltip;
        QString rename_accessible;
        QString delete_tooltip;
        QString delete_accessible;
    };
    // Glyphs shared by every row of one fill (built once per fill, not once per row).
    struct Glyphs
    {
        QIcon check;
        QIcon rename;
        QIcon remove;
    };

    static constexpr int HEIGHT = 38;
    static constexpr int VERTICAL_MARGINS = 6; // above and below the name, together
    static constexpr int CHECK_GLYPH_SIZE = 11;
    static constexpr int ACTION_GLYPH_SIZE = 13;
    // HEIGHT at the display ratio.
    static int display_height();

    ProcessedRowWidget(const QString &name, const QString &formula, const QString &color,
        bool derived, bool checked, const Texts &texts, const Glyphs &glyphs,
        QWidget *parent = nullptr);

    QToolButton *checkbox() const { return checkbox_; }
    QLabel *dot_label() const { return dot_; }
    QLabel *name_label() const { return name_; }
    QToolButton *rename_button() const { return rename_; } // null on a prepared row
    QToolButton *delete_button() const { return delete_; } // null on a prepared row
    // The row's whole name; the name label shows it cut with "…" when the row is too narrow.
    QString name() const { return name_text_; }
    QString formula() const { return formula_; }
    bool derived() const { return derived_; }
    // The row's place among the window's rows, for the handlers of its signals.
    int position() const { return position_; }
    void set_position(int position) { position_ = position; }

    // Shows another row of the same kind (prepared or derived) in this widget: a widget kept
    // for reuse costs a few texts, where a new one is built and polished under the sheet.
    void set_row(const QString &name, const QString &formula, const QString &color, bool checked,
        const Texts &texts, const Glyphs &glyphs);
    // Unchecked and without glyphs while it waits to show another row.
    void blank();

    // The check glyph while checked, no icon while unchecked.
    static void set_toggle_icon(QToolButton *checkbox, bool checked, const QIcon &check_glyph);

Q_SIGNALS:
    void checked_changed(bool checked);
    void rename_requested();
    void delete_requested();

protected:
    void mousePressEvent(QMouseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void fit_name();

    QString name_text_;
    QString formula_;
    QString color_;
    bool derived_ = false;
    int position_ = -1;
    QToolButton *checkbox_ = nullptr;
    QLabel *dot_ = nullptr;
    QLabel *name_ = nullptr;
    QToolButton *rename_ = nullptr;
    QToolButton *delete_ = nullptr;
    QIcon check_glyph_;
};

} // namespace norvessa
