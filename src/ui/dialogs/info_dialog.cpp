#include "dialogs/info_dialog.h"

#include "app/display_ratio.h"
#include "i18n/localization.h"
#include "widgets/word_wrap_label.h"

#include <QDialogButtonBox>
#include <QIcon>
#include <QLabel>
#include <QLayout>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

#include <algorithm>

namespace norvessa {

namespace {

// The body's own font at the window's text scale.
QFont scaled_font(QFont font, int font_scale)
{
    if (font_scale != 100 && font.pointSizeF() > 0)
        font.setPointSizeF(font.pointSizeF() * font_scale / 100.0);
    else if (font_scale != 100 && font.pixelSize() > 0)
        font.setPixelSize(std::max(1, font.pixelSize() * font_scale / 100));
    return font;
}

} // namespace

DemoInfoDialog::DemoInfoDialog(
    const DemoInfoTopic &topic, const QString &language, QWidget *parent, int font_scale)
    : QDialog(parent)
    , topic_(topic)
    , language_(language)
{
    const FormatValues title = { { QStringLiteral("title"), topic_.title } };
    setObjectName(QStringLiteral("demoInfoDialog"));
    setWindowTitle(topic_.title);
    setAccessibleName(demo_format(QStringLiteral("info_accessible"), language_,
        QStringLiteral("Information about {title}"), title));
    setMinimumWidth(display_px(440));
    const QFont text_font = scaled_font(font(), font_scale);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(display_px(22), display_px(20), display_px(22), display_px(18));
    layout->setSpacing(display_px(14));

    title_label_ = word_wrap_label(QStringLiteral("demoInfoTitle"), this);
    title_label_->setText(topic_.title);
    // A size of its own: the window's text scale does not reach the topic heading; the display
    // ratio does, as it does the body's text.
    title_label_->setStyleSheet(
        display_sheet(QStringLiteral("font-size: 18px; font-weight: bold;")));
    layout->addWidget(title_label_);

    body_label_ = word_wrap_label(QStringLiteral("demoInfoBody"), this);
    body_label_->setText(topic_.body);
    body_label_->setFont(text_font);
    body_label_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    // A wrapped label alone is laid out at the height of its unwrapped width, which cuts long
    // (above all Japanese) bodies; the scroll area is given the wrapped height in fit_body().
    body_scroll_ = new QScrollArea(this);
    body_scroll_->setObjectName(QStringLiteral("demoInfoBodyScroll"));
    body_scroll_->setFrameShape(QFrame::NoFrame);
    body_scroll_->setWidgetResizable(true);
    body_scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    body_scroll_->setFocusPolicy(Qt::NoFocus);
    body_scroll_->setStyleSheet(QStringLiteral("QScrollArea { background: transparent; }"));
    body_scroll_->viewport()->setAutoFillBackground(false);
    body_label_->setAutoFillBackground(false);
    body_scroll_->setWidget(body_label_);
    layout->addWidget(body_scroll_, 1);

    help_button_ = new QPushButton(this);
    help_button_->setObjectName(QStringLiteral("demoInfoHelpButton"));
    help_button_->setText(demo_format(QStringLiteral("help_button"), language_,
        QStringLiteral("Learn more on Norvessa Help"), {}));
    help_button_->setAccessibleName(demo_format(QStringLiteral("help_accessible"), language_,
        QStringLiteral("Open Norvessa Help: {title}"), title));
    help_button_->setAutoDefault(false);
    help_button_->setFont(text_font);
    const QString address = topic_.help_url();
    connect(help_button_, &QPushButton::clicked, this, [address] { open_help_address(address); });
    layout->addWidget(help_button_, 0, Qt::AlignLeft);

    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
    close_button_ = buttons->button(QDialogButtonBox::Close);
    close_button_->setIcon(QIcon()); // the style's dark cross is lost on the dark themes
    close_button_->setFont(text_font);
    close_button_->setText(
        demo_format(QStringLiteral("close"), language_, QStringLiteral("Close"), {}));
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);

    // The dialog grows with the text, as far as the screen allows.
    if (font_scale > 100) {
        const int wide = display_px(440 * font_scale / 100);
        const QScreen *shown_on = parent ? parent->screen() : screen();
        const int room = shown_on ? shown_on->availableGeometry().width() - display_px(40) : wide;
        resize(std::min(wide, std::max(room, minimumWidth())), height());
    }
}

void DemoInfoDialog::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    body_scroll_->setMinimumHeight(0);
    fit_body();
}

void DemoInfoDialog::resizeEvent(QResizeEvent *event)
{
    QDialog::resizeEvent(event);
    fit_body();
}

void DemoInfoDialog::fit_body()
{
    if (fitting_ || !body_scroll_ || !isVisible())
        return;
    fitting_ = true;
    const QMargins margins = layout()->contentsMargins();
    const int full_width = width() - margins.left() - margins.right();
    const int bar_width = body_scroll_->verticalScrollBar()->sizeHint().width();
    // Everything but the body at its preferred height.
    const int around = layout()->sizeHint().height() - body_scroll_->sizeHint().height();
    const QScreen *shown_on = screen();
    const int room = shown_on ? shown_on->availableGeometry().height() - around - display_px(60)
                              : QWIDGETSIZE_MAX;
    int wanted = body_label_->heightForWidth(full_width);
    const bool scrolls = wanted > room;
    if (scrolls) // the body scrolls, beside its scroll bar
        wanted = body_label_->heightForWidth(full_width - bar_width);
    // A bar left over from a narrower first layout would keep the text beside it, and taller.
    body_scroll_->setVerticalScrollBarPolicy(
        scrolls ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
    const int target = std::max(display_px(60), std::min(wanted, room));
    if (body_scroll_->minimumHeight() != target) {
        body_scroll_->setMinimumHeight(target);
        resize(width(), around + target);
    }
    fitting_ = false;
}

} // namespace norvessa
