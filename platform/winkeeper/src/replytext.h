#pragma once

#include <QJsonObject>
#include <QString>

// A query's reply as compact JSON text, the bytes QJsonDocument::toJson(Compact)
// writes, without going through a document and UTF-8: every page query is
// answered with one on the GUI thread. Values the short road does not cover
// (control characters, lone surrogates, fractional or very large numbers)
// take QJsonDocument's own writer.
class ReplyText
{
public:
    static QString write(const QJsonObject &reply);
};
