#pragma once

#include "config/theme_names.h"
#include "i18n/localization.h"

#include <QString>
#include <QWidget>

class QFrame;
class QLabel;
class QPushButton;
class QToolButton;
class QVBoxLayout;

namespace norvessa {

// What a page asks of the window it sits in: texts in the window's current language, the "i"
// buttons that open a help topic, and glyphs that follow the theme. The window is the host.
class PageHost
{
public:
    virtual QString t(const QString &key, const QString &english) const = 0;
    virtual QString tf(
        const QString &key, const QString &english, const FormatValues &values) const = 0;
    // A failure's detail as the window shows it (in Japanese, a fixed sentence first).
    virtual QString failure_detail(const QString &message) const = 0;
    // The marks between the pieces of a composed text in the current language.
    virtual CompositionMarks composition() const = 0;
    // A new "i" button for the topic; the host opens the topic and keeps its texts current.
    virtual QToolButton *info_button(const QString &topic_key) = 0;
    // Paints the glyph on a label or button now and again at every change of theme.
    virtual void register_themed_icon(QWidget *widget, const QString &glyph, int size) = 0;

protected:
    ~PageHost() = default;
};

// A page of the window's stack. It builds and owns its widgets, shows what the window hands it,
// and tells the window what the user asked for by signals; the route state stays in the window.
class Page : public QWidget
{
    Q_OBJECT

public:
    explicit Page(PageHost &host, QWidget *parent = nullptr);

    // Every text of the page again, in the host's current language.
    virtual void retranslate() = 0;
    // The page's own share of a new theme or text scale (the window's sheet does the rest).
    virtual void restyle(ThemeName theme, int font_scale);

    // A page's column: no margins, no spacing; the page spaces its rows itself.
    static QVBoxLayout *page_layout();
    // The thin upright rule between two controls of a row.
    static QFrame *divider();
    // A label and a push button the sheet knows by `object_name`.
    static QLabel *page_label(const QString &object_name, QWidget *parent, bool word_wrap = false);
    static QPushButton *page_button(const QString &object_name, QWidget *parent);

protected:
    struct HeadingRow
    {
        QVBoxLayout *column = nullptr;
        QLabel *heading = nullptr;
        QToolButton *info = nullptr;
    };
    // Lays the page out as a column that starts with its heading (wrapped rather than cut when
    // large text leaves the page narrow) and the "i" button of `info_topic` beside it.
    HeadingRow lay_out_with_heading(const QString &info_topic);

    PageHost &host() const { return host_; }
    QString t(const QString &key, const QString &english) const { return host_.t(key, english); }
    QString tf(const QString &key, const QString &english, const FormatValues &values) const
    {
        return host_.tf(key, english, values);
    }

private:
    PageHost &host_;
};

} // namespace norvessa
