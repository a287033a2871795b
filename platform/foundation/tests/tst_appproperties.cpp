// The typed application properties: they are the application object's dynamic properties
// under their names, and appproperties.h lists exactly the names the sources use. The
// source scan knows the forms the code takes: calls on the application object, helper
// functions that pass a name on to it, range-for lists of names fed to either, names
// held in file constants, and the typed accessors.

#include "appproperties.h"

#include <QCoreApplication>
#include <QDirIterator>
#include <QFile>
#include <QMap>
#include <QRegularExpression>
#include <QSet>
#include <QtTest>

namespace {

const char kSourceDir[] = TAMSO_SOURCE_DIR;
// Relative to the source root, so the same text serves to open the header and to skip it during
// the tree scan.
const char kHeader[] = "platform/foundation/include/appproperties.h";

// --- reading C++ text --------------------------------------------------------------------

// The text without comments, raw string literals rewritten as ordinary ones, so the rest
// of the scan only meets "..." literals.
QString normalized(const QString &text)
{
    QString out;
    out.reserve(text.size());
    const int size = text.size();
    for (int i = 0; i < size; ++i) {
        const QChar c = text.at(i);
        const QChar next = i + 1 < size ? text.at(i + 1) : QChar();
        // The inner loop stops on the line break and the outer step moves past it, so the break is
        // put back by hand; otherwise the words of two lines could join.
        if (c == QLatin1Char('/') && next == QLatin1Char('/')) {
            while (i < size && text.at(i) != QLatin1Char('\n'))
                ++i;
            out += QLatin1Char('\n');
        } else if (c == QLatin1Char('/') && next == QLatin1Char('*')) {
            const int end = text.indexOf(QLatin1String("*/"), i + 2);
            i = end < 0 ? size : end + 1;
            out += QLatin1Char(' ');
        } else if (c == QLatin1Char('R') && next == QLatin1Char('"')
                   && (i == 0 || !(text.at(i - 1).isLetterOrNumber() || text.at(i - 1) == QLatin1Char('_')))) {
            // An R directly after a letter, digit or underscore belongs to an identifier and does
            // not come here.
            const int open = text.indexOf(QLatin1Char('('), i + 2);
            // With no opening bracket this can't be a raw literal: only the R is copied, and the
            // quote is read as an ordinary literal in the next round.
            if (open < 0) {
                out += c;
                continue;
            }
            // The delimiter between quote and bracket belongs to the terminator: R"x(a"b)x" ends
            // at `)x"`, so the quote inside the content does not end it. The output is "a\"b".
            const QString terminator = QLatin1Char(')') + text.mid(i + 2, open - i - 2) + QLatin1Char('"');
            const int end = text.indexOf(terminator, open + 1);
            QString content = text.mid(open + 1, (end < 0 ? size : end) - open - 1);
            // Backslashes have to be doubled first. The other way round, the backslash just placed
            // before a quote would be doubled too and the quote would end the literal early.
            content.replace(QLatin1Char('\\'), QLatin1String("\\\\")).replace(QLatin1Char('"'), QLatin1String("\\\""));
            out += QLatin1Char('"') + content + QLatin1Char('"');
            i = end < 0 ? size : end + terminator.size() - 1;
        } else if (c == QLatin1Char('"') || c == QLatin1Char('\'')) {
            out += c;
            for (++i; i < size && text.at(i) != c; ++i) {
                out += text.at(i);
                if (text.at(i) == QLatin1Char('\\') && i + 1 < size)
                    out += text.at(++i);
            }
            if (i < size)
                out += c;
        } else {
            out += c;
        }
    }
    return out;
}

// Index of the bracket closing the one at `open`, skipping string and char literals;
// -1 when the text ends first.
int closing(const QString &text, int open)
{
    // `open` must be the index of a bracket; whatever is neither `(` nor `{` is handled as `[`.
    // Only this one kind is counted, the other kinds are passed over like plain text.
    const QChar opening = text.at(open);
    const QChar close = opening == QLatin1Char('(') ? QLatin1Char(')')
        : opening == QLatin1Char('{')               ? QLatin1Char('}')
                                                    : QLatin1Char(']');
    int depth = 0;
    for (int i = open; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c == QLatin1Char('"') || c == QLatin1Char('\'')) {
            for (++i; i < text.size() && text.at(i) != c; ++i) {
                // Steps over the escaped character, so a \" inside the literal doesn't end it.
                if (text.at(i) == QLatin1Char('\\'))
                    ++i;
            }
        } else if (c == opening) {
            // The bracket at `open` itself raises the depth to 1, so the depth gets back to 0
            // exactly at its partner.
            ++depth;
        } else if (c == close && --depth == 0) {
            return i;
        }
    }
    return -1;
}

// The arguments between the brackets at `open` and `close`, split at top-level commas.
QStringList arguments(const QString &text, int open, int close)
{
    QStringList args;
    int start = open + 1;
    for (int i = open + 1; i < close; ++i) {
        const QChar c = text.at(i);
        if (c == QLatin1Char('(') || c == QLatin1Char('{') || c == QLatin1Char('[')) {
            // Jumps to the partner bracket, which hides the commas in between: `(a, g(b, c))`
            // gives "a" and "g(b, c)". When there is no partner, the loop ends and the remaining
            // text becomes the last argument.
            i = closing(text, i);
            if (i < 0)
                break;
        } else if (c == QLatin1Char('"') || c == QLatin1Char('\'')) {
            for (++i; i < close && text.at(i) != c; ++i) {
                if (text.at(i) == QLatin1Char('\\'))
                    ++i;
            }
        } else if (c == QLatin1Char(',')) {
            args << text.mid(start, i - start).trimmed();
            start = i + 1;
        }
    }
    const QString last = text.mid(start, close - start).trimmed();
    // Tells `()` with no arguments from a list with an empty last one: `(a, )` gives "a" and an
    // empty text, so argument positions stay right.
    if (!last.isEmpty() || !args.isEmpty())
        args << last;
    return args;
}

// One name followed by a bracket pair, be it a call, a definition or a keyword such as `for`.
// Positions are indexes into the normalized text, which lets scanText ask whether one entry lies
// within another's body.
struct Call
{
    QString name;
    QString receiver; // empty for a bare call, "::" for a qualified one
    QStringList args;
    int start = 0;     // of the name
    int bodyStart = -1; // a definition: its braces
    // Stays -1 when the opening brace has no partner; scanText then doesn't use the entry as a
    // definition.
    int bodyEnd = -1;
};

// Text before `end` that an object expression can span: names, "::", "()" pairs.
QString receiverBefore(const QString &text, int end)
{
    // Walks backwards from `end`, the last character of the expression, and stops at the first one
    // that can't belong to it. In `x = QCoreApplication::instance()->property(` it stops at the
    // space after `=` and returns "QCoreApplication::instance()".
    int i = end;
    while (i >= 0) {
        const QChar c = text.at(i);
        if (c.isLetterOrNumber() || c == QLatin1Char('_') || c == QLatin1Char(':')) {
            --i;
        } else if (c == QLatin1Char(')')) {
            // Going backwards, closing brackets open a level and opening ones end it, so a pair is
            // crossed together with its arguments, whatever characters they hold.
            int depth = 0;
            for (; i >= 0; --i) {
                if (text.at(i) == QLatin1Char(')'))
                    ++depth;
                else if (text.at(i) == QLatin1Char('(') && --depth == 0)
                    break;
            }
            --i;
        } else {
            break;
        }
    }
    return text.mid(i + 1, end - i).trimmed();
}

// Matches only the name and its opening bracket, then looks for the partner separately. The search
// goes on right behind that opening bracket, so calls inside arguments and bodies get entries of
// their own, in text order.
QVector<Call> callsIn(const QString &text)
{
    static const QRegularExpression head(QStringLiteral("\\b([A-Za-z_]\\w*)\\s*\\("));
    static const QSet<QString> keywords{"if", "for", "while", "switch", "return", "sizeof", "catch", "defined",
                                        "Q_UNUSED", "decltype", "static_assert", "alignof"};
    QVector<Call> calls;
    QRegularExpressionMatchIterator it = head.globalMatch(text);
    while (it.hasNext()) {
        const QRegularExpressionMatch m = it.next();
        Call call;
        call.name = m.captured(1);
        call.start = m.capturedStart(1);
        const int open = m.capturedEnd() - 1;
        const int close = closing(text, open);
        // Without a partner bracket the arguments can't be told, so the name is dropped.
        if (close < 0)
            continue;
        call.args = arguments(text, open, close);
        // Finds the last character before the name that isn't a space; it decides between `->`,
        // `.`, `::` and a bare call. The `before >= 1` checks below keep the two-character
        // look-back within the text.
        int before = call.start - 1;
        while (before >= 0 && text.at(before).isSpace())
            --before;
        if (before >= 1 && text.midRef(before - 1, 2) == QLatin1String("->"))
            call.receiver = receiverBefore(text, before - 2);
        else if (before >= 0 && text.at(before) == QLatin1Char('.'))
            call.receiver = receiverBefore(text, before - 1);
        else if (before >= 1 && text.midRef(before - 1, 2) == QLatin1String("::"))
            call.receiver = QStringLiteral("::");
        // Keywords are left out because `if (x) {` has the same shape as a definition. A name
        // after `::` has a receiver, so a member function defined outside its class gets no body
        // here and can't become a helper.
        if (call.receiver.isEmpty() && !keywords.contains(call.name)) {
            // A definition: ") [const] {"
            static const QRegularExpression bodyHead(QStringLiteral("\\G\\s*(?:const\\s*)?(?:override\\s*)?\\{"));
            // \G ties the match to the place right behind the closing bracket. Without it the
            // search would run on and take a later brace for this function's body.
            const QRegularExpressionMatch body = bodyHead.match(text, close + 1);
            if (body.hasMatch()) {
                call.bodyStart = body.capturedEnd() - 1;
                call.bodyEnd = closing(text, call.bodyStart);
            }
        }
        calls << call;
    }
    return calls;
}

// The last identifier of a parameter declaration ("const char *key = nullptr" -> "key").
QString parameterName(QString declaration)
{
    // The default value goes first, as it could end in an identifier of its own. Trailing `[]` is
    // allowed, so `const char name[]` gives "name".
    declaration = declaration.section(QLatin1Char('='), 0, 0).trimmed();
    static const QRegularExpression last(QStringLiteral("([A-Za-z_]\\w*)\\s*(?:\\[\\s*\\])?$"));
    return last.match(declaration).captured(1);
}

bool isApplication(const QString &receiver)
{
    // The receiver has to end in one of these names, and as a whole word: "app" matches, "myapp"
    // doesn't. Variables called `app` or `application` are accepted by name alone, whatever their
    // type.
    static const QRegularExpression app(QStringLiteral(
        "(?:^|[^\\w])(?:qApp|qGuiApp|app|application|Q(?:Core|Gui)?Application::instance\\(\\))$"));
    return app.match(receiver).hasMatch();
}

// Texts of the string constants of a file: const char kName[] = "x", QString k = QStringLiteral("x"), ...
QMap<QString, QString> fileConstants(const QString &text)
{
    static const QRegularExpression constant(QStringLiteral(
        "\\b(?:char|QString|QLatin1String|QByteArray)\\s*(?:const\\s*)?\\*?\\s*(?:const\\s+)?([A-Za-z_]\\w*)\\s*"
        "(?:\\[\\s*\\])?\\s*=\\s*(?:QStringLiteral|QLatin1String|QByteArrayLiteral)?\\s*\\(?\\s*\"([^\"]*)\""));
    QMap<QString, QString> constants;
    QRegularExpressionMatchIterator it = constant.globalMatch(text);
    while (it.hasNext()) {
        const QRegularExpressionMatch m = it.next();
        // Scopes are not told apart: if a file gives two constants the same name, the later text
        // replaces the earlier one.
        constants.insert(m.captured(1), m.captured(2));
    }
    return constants;
}

// A name argument as written: "x", QStringLiteral("x"), QLatin1String("x") or a constant.
QString literalName(const QString &argument, const QMap<QString, QString> &constants)
{
    // The literal must be the whole argument. Anything else is looked up as a constant, and an
    // unknown identifier or a longer expression yields an empty text, which scanText leaves out.
    static const QRegularExpression literal(QStringLiteral(
        "^(?:(?:QStringLiteral|QLatin1String|QByteArrayLiteral)\\s*\\(\\s*)?\"([^\"]*)\"\\s*\\)?$"));
    const QRegularExpressionMatch m = literal.match(argument);
    if (m.hasMatch())
        return m.captured(1);
    return constants.value(argument);
}

// Where a name reaches the application object's properties: the argument as written and
// where the call starts.
struct NameUse
{
    // Kept unresolved, because scanText first compares it with parameter and loop variable names
    // and only then reads it as a literal.
    QString argument;
    int position;
};

// `names` holds names written as text, `typed` the identifiers after `AppProperties::`. They stay
// apart because the header test checks only the former for being listed, while both count as use.
struct ScanResult
{
    QSet<QString> names;
    QSet<QString> typed;
};

ScanResult scanText(const QString &source)
{
    // All later steps work on this text and its positions; indexes into `source` would not fit
    // them, since comments and raw literals have changed length.
    const QString text = normalized(source);
    const QVector<Call> calls = callsIn(text);
    const QMap<QString, QString> constants = fileConstants(text);

    // Helpers: functions of this file that pass one of their parameters on as a name.
    QMap<QString, int> helpers; // function name -> index of the name parameter
    // Collects the uses whose call starts in [from, to). It reads `helpers` by reference, so the
    // same range can give more uses once further helpers are known.
    const auto nameUses = [&](int from, int to) {
        QVector<NameUse> uses;
        for (const Call &call : calls) {
            if (call.start < from || call.start >= to || call.args.isEmpty())
                continue;
            const bool onApp = (call.name == QLatin1String("property") || call.name == QLatin1String("setProperty"))
                && isApplication(call.receiver);
            // A bare call of a known helper counts as well, with the argument at the helper's name
            // position: `textProperty(r, "b2")` with position 1 gives "b2". The definition itself
            // is excluded by its body, and a call with too few arguments has no name to offer.
            if (onApp)
                uses.append({call.args.first(), call.start});
            else if (call.receiver.isEmpty() && call.bodyStart < 0 && helpers.contains(call.name)
                     && helpers.value(call.name) < call.args.size())
                uses.append({call.args.at(helpers.value(call.name)), call.start});
        }
        return uses;
    };
    // Repeats until a whole pass adds nothing, because a helper may pass its name to another
    // helper defined further down. If `textProperty` calls `setProperty`, it can be recognised
    // only after `setProperty` has been. Each new round needs a newly added function name, so the
    // loop ends.
    for (bool grown = true; grown;) {
        grown = false;
        for (const Call &definition : calls) {
            // Helpers are known by name alone, so the first overload that qualifies sets the
            // position for all of them.
            if (definition.bodyStart < 0 || definition.bodyEnd < 0 || helpers.contains(definition.name))
                continue;
            QStringList parameters;
            for (const QString &declaration : definition.args)
                parameters << parameterName(declaration);
            for (const NameUse &use : nameUses(definition.bodyStart, definition.bodyEnd)) {
                // Only a parameter passed on unchanged counts; an expression built from it equals
                // no parameter name. The position in the definition is also the argument's
                // position in calls.
                const int index = parameters.indexOf(use.argument);
                if (index >= 0) {
                    helpers.insert(definition.name, index);
                    grown = true;
                    break;
                }
            }
        }
    }

    ScanResult result;
    // Runs over the whole text after the helpers are complete, so a helper may be defined below
    // its callers.
    const QVector<NameUse> uses = nameUses(0, text.size());
    for (const NameUse &use : uses) {
        const QString name = literalName(use.argument, constants);
        // Inside a helper the argument is the parameter, for instance `key`. It normally resolves
        // to nothing and is dropped here; the names come from the helper's callers.
        if (!name.isEmpty())
            result.names.insert(name);
    }
    // for (const char *key : {"a", "b"}) <statement naming key>
    for (const Call &loop : calls) {
        // The commas of a braced list are nested, so a range-for over one has a single argument.
        if (loop.name != QLatin1String("for") || loop.args.size() != 1)
            continue;
        // The match starts one character before a single colon, and [^:] keeps `::` out. For
        // `const char *key : {"c3", "c4"}`, left(colon + 1) yields the variable `key` and
        // mid(colon + 2) the list.
        const int colon = loop.args.first().indexOf(QRegularExpression(QStringLiteral("[^:]:\\s*\\{")));
        if (colon < 0)
            continue;
        const QString variable = parameterName(loop.args.first().left(colon + 1));
        const QString list = loop.args.first().mid(colon + 2);
        const int open = text.indexOf(QLatin1Char('('), loop.start);
        const int close = closing(text, open);
        // A body without braces reaches to the next semicolon; a braced one, found below, to its
        // closing brace.
        int statementEnd = text.indexOf(QLatin1Char(';'), close);
        int next = close + 1;
        while (next < text.size() && text.at(next).isSpace())
            ++next;
        if (next < text.size() && text.at(next) == QLatin1Char('{'))
            statementEnd = closing(text, next);
        bool feeds = false;
        // The list counts only if its variable is used as a property name within the loop's
        // statement. Lists walked for other purposes would otherwise add texts that are no
        // properties.
        for (const NameUse &use : uses)
            feeds = feeds || (use.position > close && use.position < statementEnd && use.argument == variable);
        if (!feeds)
            continue;
        static const QRegularExpression quoted(QStringLiteral("\"([^\"]*)\""));
        QRegularExpressionMatchIterator it = quoted.globalMatch(list);
        while (it.hasNext())
            result.names.insert(it.next().captured(1));
    }
    // Needs no call after the name, so `&AppProperties::handUpUrl` is found too. Comments are
    // already gone, so a mention in one doesn't count as use.
    static const QRegularExpression typed(QStringLiteral("\\bAppProperties::(\\w+)"));
    QRegularExpressionMatchIterator it = typed.globalMatch(text);
    while (it.hasNext())
        result.typed.insert(it.next().captured(1));
    return result;
}

// One declaration in the header: the identifier the code writes and the text the property is
// stored under are kept separately so that they can be compared.
struct Declared
{
    QString type;
    QString variable;
    QString name;
};

QVector<Declared> declaredProperties()
{
    // A header that can't be opened gives an empty list, which the size check in
    // headerListsEveryNameTheSourcesUse turns into a failure.
    QFile header(QString::fromLatin1(kSourceDir) + QLatin1Char('/') + QLatin1String(kHeader));
    if (!header.open(QIODevice::ReadOnly))
        return {};
    static const QRegularExpression declaration(
        QStringLiteral("AppProperty<([\\w:]+)>\\s+(\\w+)\\s*\\{\\s*\"([^\"]*)\"\\s*\\}"));
    QVector<Declared> declared;
    QRegularExpressionMatchIterator it = declaration.globalMatch(QString::fromUtf8(header.readAll()));
    while (it.hasNext()) {
        const QRegularExpressionMatch m = it.next();
        declared.append({m.captured(1), m.captured(2), m.captured(3)});
    }
    return declared;
}

// A QSet has no dependable order; sorting makes comparisons and failure messages repeatable.
QStringList sorted(const QSet<QString> &set)
{
    QStringList list(set.begin(), set.end());
    list.sort();
    return list;
}

} // namespace

class TestAppProperties : public QObject
{
    Q_OBJECT
private slots:
    void typedValuesAreTheApplicationsProperties();
    // Qt Test calls this slot to fill the table for the slot of the same name without _data, which
    // then runs once per row.
    void scannerFindsEveryForm_data();
    void scannerFindsEveryForm();
    void headerListsEveryNameTheSourcesUse();
};

void TestAppProperties::typedValuesAreTheApplicationsProperties()
{
    // Checks both directions: written by the accessor and read by name, then written by name and
    // read by the accessor.
    AppProperties::liveRoomId.set(QStringLiteral("room-1"));
    QCOMPARE(qApp->property("liveRoomId"), QVariant(QStringLiteral("room-1")));
    // Comparing QVariants may convert between types, so the stored type is checked separately.
    QCOMPARE(qApp->property("liveRoomId").userType(), int(QMetaType::QString));
    qApp->setProperty("liveRoomId", QStringLiteral("room-2"));
    QCOMPARE(AppProperties::liveRoomId.get(), QStringLiteral("room-2"));

    AppProperties::rtcUserId.set(41);
    QCOMPARE(qApp->property("rtcUserId").userType(), int(QMetaType::Int));
    AppProperties::havePublishGame.set(true);
    QCOMPARE(qApp->property("havePublishGame").userType(), int(QMetaType::Bool));
    const QDateTime now = QDateTime::currentDateTime();
    AppProperties::startTime.set(now);
    QCOMPARE(qApp->property("startTime").toDateTime(), now);

    // Values stored under another type read as the accessor's type.
    qApp->setProperty("tolvikTutorId", QStringLiteral("42"));
    QCOMPARE(AppProperties::tolvikTutorId.get(), 42);
    qApp->setProperty("environment", QStringLiteral("1"));
    QCOMPARE(AppProperties::environment.get(), 1);
    qApp->setProperty("userId", 1001);
    QCOMPARE(AppProperties::userId.get(), QStringLiteral("1001"));

    // Cleared or never set: the empty value of the type.
    AppProperties::liveRoomId.clear();
    // An invalid variant shows that the property is gone, not merely set to an empty text.
    QVERIFY(!qApp->property("liveRoomId").isValid());
    QCOMPARE(AppProperties::liveRoomId.get(), QString());
    QCOMPARE(AppProperties::teacherRtmUserId.get(), 0);
    QCOMPARE(AppProperties::isInteractiveGaming.get(), false);
    QCOMPARE(QByteArray(AppProperties::logFileNamePath.name()), QByteArray("logFileNamePath"));
}

void TestAppProperties::scannerFindsEveryForm_data()
{
    QTest::addColumn<QString>("source");
    // Has to be in sorted order, since it is compared with the sorted list of found names.
    QTest::addColumn<QStringList>("names");
    QTest::newRow("on the application object")
        << R"(void f() { qApp->setProperty("a1", 1); x = qApp ? qApp->property( "a2" ).toInt() : 0;
                 app->setProperty("a3", v); QCoreApplication::instance()->property(QStringLiteral("a4")); })"
        << QStringList{"a1", "a2", "a3", "a4"};
    // `box` and `widget` are no application receivers. The bare setProperty and property calls
    // have no definition in this text, so they are not helpers either.
    QTest::newRow("other objects are not the application")
        << R"(void f() { box.property("isPressed"); widget->setProperty("timerId", 3); event.setStringProperty("msg", m);
                 setProperty("result", 1); property(window, "_NET_WM_NAME"); })"
        << QStringList{};
    // setProperty and read pass on parameter 0, and textProperty passes on parameter 1 by way of
    // setProperty. That gives "b1", "b2" and "b3"; `other` has no definition here, so "x" is left
    // out.
    QTest::newRow("helpers that pass the name on")
        << R"(namespace { void setProperty(const char *name, const QVariant &value) { qApp->setProperty(name, value); }
                 void textProperty(Reply &reply, const char *key) { setProperty(key, reply.text(key)); }
                 QString read(const char *name) { return qApp->property(name).toString(); } }
                 void g(Reply &r) { setProperty("b1", true); textProperty(r, "b2"); read("b3"); other("x"); })"
        << QStringList{"b1", "b2", "b3"};
    // textProperty is defined last on purpose of order: "c3" and "c4" are found only if helpers
    // are collected before uses are read. The last list feeds no property call and must not show
    // up.
    QTest::newRow("range-for lists and constants")
        << R"(const char kName[] = "c1"; const QString kOther = QStringLiteral("c2");
                 void g(Reply &r) { qApp->setProperty(kName, 1); qApp->property(kOther);
                 for (const char *key : {"c3", "c4"}) textProperty(r, key);
                 for (const char *key : {"c5"}) { qApp->setProperty(key, 0); }
                 for (const char *key : {"not-a-property"}) list << key; }
                 void textProperty(Reply &reply, const char *key) { qApp->setProperty(key, reply.text(key)); })"
        << QStringList{"c1", "c2", "c3", "c4", "c5"};
    QTest::newRow("typed accessors")
        << R"(void f() { AppProperties::enterLiveUrl.get(); {&AppProperties::handUpUrl, "path"}; })"
        << QStringList{};
}

void TestAppProperties::scannerFindsEveryForm()
{
    QFETCH(QString, source);
    QFETCH(QStringList, names);
    QCOMPARE(sorted(scanText(source).names), names);
    // Only this row has typed accessors to compare; the others check the written names alone.
    if (QTest::currentDataTag() == QLatin1String("typed accessors"))
        QCOMPARE(sorted(scanText(source).typed), (QStringList{"enterLiveUrl", "handUpUrl"}));
}

void TestAppProperties::headerListsEveryNameTheSourcesUse()
{
    const QVector<Declared> declared = declaredProperties();
    // Guards the test itself: an unreadable header or a pattern that no longer fits the
    // declarations would leave little or nothing to compare with.
    QVERIFY(declared.size() > 50);
    QSet<QString> listed;
    for (const Declared &property : declared) {
        // Uses through accessors are recorded by variable, uses by text under the name. Both end
        // up in one set below, which works only while the two are equal.
        QVERIFY2(property.variable == property.name, qPrintable(property.name));
        QVERIFY2(!listed.contains(property.name), qPrintable("listed twice: " + property.name));
        listed.insert(property.name);
    }

    QMap<QString, QString> unlisted;   // name -> first file naming it
    QSet<QString> usedByProduct;       // outside tests
    const QString root = QString::fromLatin1(kSourceDir);
    for (const char *folder : {"apps", "libs", "components", "platform", "tests", "bench", "tools"}) {
        QDirIterator it(root + QLatin1Char('/') + QLatin1String(folder), {"*.cpp", "*.h"}, QDir::Files,
                        QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            // The extra 1 drops the slash after the root, so paths start with "apps/", "platform/"
            // and so on.
            const QString relative = path.mid(root.size() + 1);
            // The header would only meet its own declarations, and this file's sample sources
            // contain invented names such as "a1".
            if (relative == QLatin1String(kHeader) || relative.endsWith(QLatin1String("/tst_appproperties.cpp")))
                continue;
            // The updater is a program of its own: its application object carries its
            // own start arguments and it links nothing of the foundation.
            if (relative.startsWith(QLatin1String("apps/update/")))
                continue;
            QFile file(path);
            QVERIFY(file.open(QIODevice::ReadOnly));
            const ScanResult found = scanText(QString::fromUtf8(file.readAll()));
            // Names used in tests must be listed too, but they don't keep an entry in the header
            // alive.
            const bool test = relative.contains(QLatin1String("/tests/")) || relative.startsWith(QLatin1String("tests/"));
            for (const QString &name : found.names) {
                if (!listed.contains(name) && !unlisted.contains(name))
                    unlisted.insert(name, relative);
                if (!test)
                    usedByProduct.insert(name);
            }
            if (!test)
                usedByProduct.unite(found.typed);
        }
    }
    QStringList missing;
    for (auto it = unlisted.cbegin(); it != unlisted.cend(); ++it)
        missing << it.key() + QLatin1String(" (") + it.value() + QLatin1Char(')');
    QVERIFY2(missing.isEmpty(), qPrintable("not in appproperties.h: " + missing.join(", ")));
    // A listed name that only tests use, or nobody, ends up here and has to leave the header or
    // find a user.
    QStringList stale = sorted(listed - usedByProduct);
    QVERIFY2(stale.isEmpty(), qPrintable("in appproperties.h but used nowhere: " + stale.join(", ")));
}

// Supplies main() and the application object that qApp stands for in the tests.
QTEST_MAIN(TestAppProperties)
#include "tst_appproperties.moc"
