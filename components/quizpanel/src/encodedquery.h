#pragma once

// Query items added with every value percent-encoded, so a value holding "&",
// "#", "=", "%" or spaces stays one value of one item.

#include <QString>

class QUrlQuery;

namespace EncodedQuery {

void add(QUrlQuery &query, const QString &key, const QString &value);
// The items of a caller's query text ("a=1&b=2"), each added again encoded.
void addItemsOf(QUrlQuery &query, const QString &queryText);

} // namespace EncodedQuery
