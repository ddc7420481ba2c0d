#pragma once

#include <QString>
#include <stdexcept>

namespace norvessa {

// The one failure type of readers and workflow functions: a complete English sentence.
class Error : public std::runtime_error
{
public:
    explicit Error(const QString &message)
        : std::runtime_error(message.toStdString())
        , message_(message)
    {
    }
    const QString &message() const noexcept { return message_; }

private:
    QString message_;
};

} // namespace norvessa
