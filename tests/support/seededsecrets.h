#pragma once

// Secrets a test hands to the product, written down for the secret scan that ends
// the suite: it searches every kept log file (KeptLogs) for every value recorded here.
// Each value goes with its kind (the key it travelled under, or the kind the test
// named), so a finding says what leaked. Recorded into seeded-<pid>.tsv of the test's
// kept-logs folder; outside CTest nothing is written. Any thread.
//
// Seeded: a value the test put into a road as a secret; always searched.
// Observed: a value found under a member, query item or header whose name may name a
// secret (what a server sent or was sent); the scan keeps those whose kind the
// product's secret matcher calls a secret key.
// Every value the product registers with its secret matcher is seeded too (the
// matcher calls tamsoTestSecretRegistered, which every test program defines).

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>

class SeededSecrets
{
public:
    enum class Origin { Seeded, Observed };

    static void record(Origin origin, const QString &kind, const QString &value);
    static void seed(const QString &kind, const QString &value) { record(Origin::Seeded, kind, value); }
    // Every member of a JSON text (also JSON carried in its strings) whose key may
    // name a secret; a text that is not JSON is read as a query string (a form).
    static void observeBody(const QByteArray &body);
    static void observeQuery(const QString &query);
    // Authorization (its credential), Cookie and Set-Cookie (each value), and any
    // header whose name may name a secret.
    static void observeHeaders(const QList<QPair<QByteArray, QByteArray>> &headers);

    // Whether a member or header of this name is worth writing down at all; the scan
    // decides with the secret matcher.
    static bool mayNameSecret(const QString &key);

    // The kind of a value the product registered with its secret matcher.
    static constexpr const char *kRegisteredKind = "registered secret";

    // Shorter values are not secrets but words, numbers and flags found anywhere.
    static constexpr int kMinLength = 8;
};
