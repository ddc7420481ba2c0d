#pragma once

#include "window/pages/page.h"

#include <QString>
#include <QStringList>
#include <map>
#include <optional>

class QFrame;
class QLabel;
class QPushButton;

namespace norvessa {

// The page the window opens on: a card to open one's own file and one per bundled demonstration.
class OpenPage : public Page
{
    Q_OBJECT

public:
    struct DemoCard
    {
        QLabel *title = nullptr;
        QLabel *description = nullptr;
        QPushButton *button = nullptr;
    };
    // The page's widgets, by what they are; tests reach them here.
    struct Widgets
    {
        QLabel *empty_heading = nullptr;
        QLabel *empty_description = nullptr;
        QLabel *open_card_title = nullptr;
        QLabel *open_card_description = nullptr;
        QPushButton *open_button = nullptr; // "Choose file"
        QLabel *open_card_formats = nullptr;
        QLabel *open_card_series = nullptr; // several .sam files or a folder: one series
        std::map<QString, DemoCard> demo_cards; // by demonstration key
    };

    // The demonstrations' keys, in card order.
    static QStringList demo_keys();

    // `demo_group_counts`: each demonstration's number of groups, where it could be read.
    OpenPage(PageHost &host, std::map<QString, std::optional<int>> demo_group_counts,
        QWidget *parent = nullptr);

    void retranslate() override;

    std::optional<int> demo_group_count(const QString &demo_key) const;
    const Widgets &test_view() const { return ui_; }

Q_SIGNALS:
    // The user picked one file or several in the open dialog.
    void files_chosen(const QStringList &paths);
    void demo_requested(const QString &demo_key);

private:
    QFrame *build_own_file_card();
    QFrame *build_demo_card(const QString &demo_key, const QString &icon_name);
    void choose_file();

    Widgets ui_;
    std::map<QString, std::optional<int>> demo_group_counts_;
};

} // namespace norvessa
