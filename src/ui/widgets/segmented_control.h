#pragma once

#include <QString>
#include <QWidget>
#include <map>
#include <utility>
#include <vector>

class QToolButton;

namespace norvessa {

// An exclusive choice shown as a row of checkable buttons (sort, view, SNV range, operation).
class SegmentedControl : public QWidget
{
    Q_OBJECT
public:
    using Option = std::pair<QString, QString>; // value, label

    explicit SegmentedControl(const std::vector<Option> &options, QWidget *parent = nullptr);

    // Ignores a value that is not an option; emits `changed` only for a new value.
    void set_current(const QString &value, bool emit = true);
    QString current() const { return current_; }
    void set_option_text(const QString &value, const QString &text);

    QToolButton *button(const QString &value) const;
    QStringList values() const;

Q_SIGNALS:
    void changed(const QString &value);

private:
    std::vector<QString> order_;
    std::map<QString, QToolButton *> buttons_;
    QString current_;
};

} // namespace norvessa
