/*
 * Builds one row's child widgets once and then refills them in place. The constructor creates the
 * children and hands over to set_row, which later shows another row in the same widget and writes
 * little beyond what differs. User toggles travel from the checkbox's toggled signal to
 * checked_changed; set_row and blank hold that signal back, so a refill is not mistaken for a
 * choice. The whole name stays in name_text_, and fit_name cuts it again when the label's size or
 * font changes.
 */
#include "widgets/processed_row_widget.h"

#include "app/display_ratio.h"

#include <QAccessible>
#include <QEvent>
#include <QFontInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QToolButton>
#include <algorithm>

namespace norvessa {

namespace {

QToolButton *action_button(const QString &object_name, const QIcon &glyph, QWidget *parent)
{
    auto *button = new QToolButton(parent);
    button->setObjectName(object_name);
    button->setFixedSize(display_px(22), display_px(22));
    button->setIcon(glyph);
    const int glyph_size = display_px(ProcessedRowWidget::ACTION_GLYPH_SIZE);
    button->setIconSize(QSize(glyph_size, glyph_size));
    return button;
}

// Setting an equal text or icon again would still post a layout request or an update.
void set_texts(QAbstractButton *button, const QString &tooltip, const QString &accessible)
{
    if (button->toolTip() != tooltip)
        button->setToolTip(tooltip);
    if (button->accessibleName() != accessible)
        button->setAccessibleName(accessible);
}

// Copies of one icon share a cache key, so a refill with the same Glyphs sets nothing; an icon
// built separately is set even if it looks the same.
void set_glyph(QAbstractButton *button, const QIcon &glyph)
{
    if (button->icon().cacheKey() != glyph.cacheKey())
        button->setIcon(glyph);
}

} // namespace

ProcessedRowWidget::ProcessedRowWidget(const QString &name, const QString &formula,
    const QString &color, bool derived, bool checked, const Texts &texts, const Glyphs &glyphs,
    QWidget *parent)
    : QWidget(parent)
    , derived_(derived)
{
    setObjectName(QStringLiteral("demoProcessedRowWidget"));
    setFixedHeight(display_height());
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(6, VERTICAL_MARGINS / 2, 6, VERTICAL_MARGINS / 2);
    layout->setSpacing(8);

    checkbox_ = new QToolButton(this);
    checkbox_->setObjectName(QStringLiteral("demoRowCheckbox"));
    checkbox_->setCheckable(true);
    checkbox_->setFixedSize(display_px(16), display_px(16));
    checkbox_->setIconSize(QSize(display_px(CHECK_GLYPH_SIZE), display_px(CHECK_GLYPH_SIZE)));
    // Runs for a click on the checkbox and for the toggle in mousePressEvent alike. The glyph is
    // swapped before checked_changed goes out, so handlers find it up to date.
    connect(checkbox_, &QToolButton::toggled, this, [this](bool on) {
        set_toggle_icon(checkbox_, on, check_glyph_);
        if (QAccessible::isActive()) {
            // The row reports the checkbox's state as its own.
            QAccessible::State changed;
            changed.checked = true;
            QAccessibleStateChangeEvent event(this, changed);
            QAccessible::updateAccessibility(&event);
        }
        Q_EMIT checked_changed(on);
    });
    layout->addWidget(checkbox_);

    dot_ = new QLabel(QStringLiteral("●"), this);
    layout->addWidget(dot_);

    name_ = new QLabel(this);
    name_->setObjectName(QStringLiteral("demoProcessedRowName"));
    // The label takes the width the buttons leave and shows as much of the name as fits.
    name_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    name_->installEventFilter(this);
    layout->addWidget(name_, 1);

    if (derived) {
        rename_ = action_button(QStringLiteral("demoRowActionButton"), glyphs.rename, this);
        delete_ = action_button(QStringLiteral("demoRowDeleteButton"), glyphs.remove, this);
        connect(rename_, &QToolButton::clicked, this, &ProcessedRowWidget::rename_requested);
        connect(delete_, &QToolButton::clicked, this, &ProcessedRowWidget::delete_requested);
        layout->addWidget(rename_);
        layout->addWidget(delete_);
    }
    // Comes last because set_row writes into the children made above; its signal blocker also
    // keeps the initial checked state from being announced.
    set_row(name, formula, color, checked, texts, glyphs);
}

void ProcessedRowWidget::set_row(const QString &name, const QString &formula,
    const QString &color, bool checked, const Texts &texts, const Glyphs &glyphs)
{
    // Both are worked out before the stored name and formula are overwritten. The first fill finds
    // name_text_ empty and so does not count as a rename.
    const bool renamed = !name_text_.isEmpty() && name != name_text_;
    const bool same_texts = name == name_text_ && formula == formula_;
    name_text_ = name;
    formula_ = formula;
    check_glyph_ = glyphs.check;
    if (checkbox_->accessibleName() != texts.checkbox_accessible)
        checkbox_->setAccessibleName(texts.checkbox_accessible);
    {
        const QSignalBlocker quiet(checkbox_);
        checkbox_->setChecked(checked);
    }
    // With toggled blocked above, the glyph has to be set by hand. A null icon's cache key is 0,
    // so an unchecked row without an icon compares equal and is left alone.
    if (checkbox_->icon().cacheKey() != (checked ? check_glyph_ : QIcon()).cacheKey())
        set_toggle_icon(checkbox_, checked, check_glyph_);
    if (color != color_) {
        color_ = color;
        dot_->setStyleSheet(
            display_sheet(QStringLiteral("color: %1; font-size: 13px; background: transparent;"))
                .arg(color));
    }
    // Both must be empty to mean a first fill: a name cut to nothing also leaves the label empty,
    // but fit_name then puts the whole name in the tooltip.
    if (name_->text().isEmpty() && name_->toolTip().isEmpty()) {
        // Not laid out yet: the first resize cuts the name to the room it gets.
        name_->setText(name);
        name_->setToolTip(formula);
    } else if (!same_texts) {
        fit_name(); // a new width refits it as it comes
    }
    if (rename_) {
        set_texts(rename_, texts.rename_tooltip, texts.rename_accessible);
        set_glyph(rename_, glyphs.rename);
    }
    if (delete_) {
        set_texts(delete_, texts.delete_tooltip, texts.delete_accessible);
        set_glyph(delete_, glyphs.remove);
    }
    if (renamed && QAccessible::isActive()) {
        QAccessibleEvent event(this, QAccessible::NameChanged);
        QAccessible::updateAccessibility(&event);
    }
}

// The name and formula stay, since ProcessedRowsList::take_spare looks for a spare by name. With
// toggled blocked, the icon is cleared by hand.
void ProcessedRowWidget::blank()
{
    const QSignalBlocker quiet(checkbox_);
    checkbox_->setChecked(false);
    checkbox_->setIcon(QIcon());
}

int ProcessedRowWidget::display_height()
{
    return display_px(HEIGHT);
}

void ProcessedRowWidget::set_toggle_icon(
    QToolButton *checkbox, bool checked, const QIcon &check_glyph)
{
    checkbox->setIcon(checked ? check_glyph : QIcon());
}

// The label still handles the event itself. Its Ignored width policy keeps the text set by
// fit_name from changing its width, so one refit does not bring on another.
bool ProcessedRowWidget::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == name_
        && (event->type() == QEvent::Resize || event->type() == QEvent::FontChange))
        fit_name();
    return QWidget::eventFilter(watched, event);
}

void ProcessedRowWidget::fit_name()
{
    // Cut from name_text_, not from the text shown, so a row that grows wider gets its letters
    // back.
    const QString shown = name_->fontMetrics().elidedText(
        name_text_, Qt::ElideRight, name_->contentsRect().width());
    if (shown != name_->text())
        name_->setText(shown);
    // A cut name is told whole in the tooltip; a derived row's formula follows it.
    const bool cut = shown != name_text_;
    // For a derived row A with formula B-C, the tip is B-C while the name fits, and A, a line
    // break and B-C once it is cut. A prepared row that is cut gets just its name.
    const QString tip = !cut              ? formula_
        : derived_ && !formula_.isEmpty() ? name_text_ + u'\n' + formula_
                                          : name_text_;
    if (tip != name_->toolTip())
        name_->setToolTip(tip);
}

void ProcessedRowWidget::mousePressEvent(QMouseEvent *event)
{
    // Presses on the checkbox and the buttons never arrive here; the labels pass theirs on.
    if (event->button() == Qt::LeftButton) {
        checkbox_->toggle();
        event->accept();
        return;
    }
    QWidget::mousePressEvent(event);
}

} // namespace norvessa
