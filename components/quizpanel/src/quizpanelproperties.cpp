/*
 * Wraps dynamic properties of the application object in typed getters and setters. All of them go
 * through read and write, so the values live as long as the application object and are shared with
 * any code that uses the same property names.
 */
#include "quizpanelproperties.h"

#include <QCoreApplication>
#include <QVariant>

namespace {

// Without an application object, or with a property never set, the result is invalid, and the
// getters turn that into an empty string, 0 or false.
QVariant read(const char *name)
{
    const QCoreApplication *app = QCoreApplication::instance();
    return app ? app->property(name) : QVariant();
}

void write(const char *name, const QVariant &value)
{
    // Without an application object the value is dropped.
    if (QCoreApplication *app = QCoreApplication::instance())
        app->setProperty(name, value);
}

} // namespace

namespace QuizpanelProperties {

QString problemId() { return read("problemId").toString(); }
QString answerScene() { return read("answerScene").toString(); }
QString answerUrl() { return read("answerUrl").toString(); }
void setRespondence(bool answered) { write("respondence", answered); }
bool respondence() { return read("respondence").toBool(); }
void setProblemStart(bool open) { write("PROBLEM_START", open); }
bool problemStart() { return read("PROBLEM_START").toBool(); }

void setDuration(int seconds) { write("duration", seconds); }
int duration() { return read("duration").toInt(); }
void setSelect(const QString &codes) { write("select", codes); }
QString select() { return read("select").toString(); }

QString redEnvelopeId() { return read("redEnvelopeId").toString(); }
QString liveRoomId() { return read("liveRoomId").toString(); }
QString redEnvelopeUrl() { return read("redEnvelopeUrl").toString(); }

} // namespace QuizpanelProperties
