#pragma once

#include "util/error.h"

#include <QString>
#include <functional>

// The sentence a call fails with, or "(no error)" when it succeeds.
inline QString error_of(const std::function<void()> &call)
{
    try {
        call();
    } catch (const norvessa::Error &error) {
        return error.message();
    }
    return QStringLiteral("(no error)");
}
