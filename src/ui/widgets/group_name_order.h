#pragma once

#include <QStringList>
#include <cstdint>
#include <vector>

namespace norvessa {

// The indices of the names in name order: compared by their full Unicode case folding, code
// point by code point ("Straße" and "STRASSE" are equal), equal names kept in their own order.
std::vector<std::uint32_t> name_order(const QStringList &names);

} // namespace norvessa
