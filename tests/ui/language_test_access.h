/*
 * Static forwarders to members of a DemoWindow, so tests can drive its dialogs and read their
 * positions. Nothing is stored here: each call works on the window it is given and sees that
 * window's present state.
 */
#pragma once

// What the language, help and settings tests reach inside the window.
#include "dialogs/info_dialog.h"
#include "dialogs/settings_dialog.h"
#include "window/demo_window.h"

#include <QToolButton>

namespace norvessa {

struct LanguageTestAccess
{
    static DemoSettingsDialog *settings_dialog(DemoWindow &w) { return w.settings_dialog_; }
    static void open_settings(DemoWindow &w) { w.open_settings_dialog(); }
    // Empty while the window holds no position. The result is a copy, so read it again after
    // moving or closing the dialog.
    static std::optional<QPoint> remembered_settings_pos(const DemoWindow &w)
    {
        return w.settings_pos_;
    }
    static QPoint default_settings_pos(const DemoWindow &w, const QWidget *dialog)
    {
        return w.default_settings_pos(dialog);
    }
    static QPoint clamp_to_screen(const DemoWindow &w, const QWidget *dialog, const QPoint &point)
    {
        return w.clamp_to_screen(dialog, point);
    }
    static DemoInfoDialog *show_info(DemoWindow &w, const QString &key)
    {
        return w.show_info_topic(key);
    }
    static QToolButton *make_info_button(DemoWindow &w, const QString &key)
    {
        return w.info_button(key);
    }
    static qsizetype open_info_dialogs(const DemoWindow &w)
    {
        qsizetype count = 0;
        // Null entries in the list are skipped: three entries with one null give 2.
        for (const auto &dialog : w.info_dialogs_)
            count += dialog ? 1 : 0;
        return count;
    }
};

} // namespace norvessa
