/*
 * Adds percent-encoded items to a URL query, one by one or from query text.
 */
#include "encodedquery.h"

#include <QUrl>
#include <QUrlQuery>

namespace EncodedQuery {

void add(QUrlQuery &query, const QString &key, const QString &value)
{
    query.addQueryItem(QString::fromLatin1(QUrl::toPercentEncoding(key)),
                       QString::fromLatin1(QUrl::toPercentEncoding(value)));
}

void addItemsOf(QUrlQuery &query, const QString &queryText)
{
    const QUrlQuery items(queryText);
    // Decoding first prevents double encoding: "%26" becomes "&", then "%26" again, not "%2526".
    for (const auto &item : items.queryItems(QUrl::FullyDecoded))
        add(query, item.first, item.second);
}

} // namespace EncodedQuery
