#pragma once

#include <QDialog>
#include <QJsonObject>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

class QCefQuery;

// The host's player modes: instead of the course page, the student signed in
// watches one lesson in a standalone player window, as a host of the service
// would open it. The lesson comes from the service's page API (the courses of
// the signed-in student): the given lesson, or the first second-screen lesson
// of the window's kind. The host builds the window, hands it the lesson
// (initConfig), shows it when that succeeded, answers the chat page's queries
// (its name logged; what the host does not serve answered "return" false) and
// ends when the window tells it was closed (sigWindowState 2).
//   --rewindo [LESSON]   the recorded-lesson window (Rewindo)
//   --dualpane [LESSON]  the second-screen live window (Dualpane)
// GUI thread only.
class HostPlayers : public QObject
{
    Q_OBJECT
public:
    enum class Mode { None, Rewindo, Dualpane };

    // The mode and lesson of the command line; false with the reason for an
    // unknown option.
    static bool parse(const QStringList &arguments, Mode *mode, QString *lessonId, QString *error);

    HostPlayers(Mode mode, const QString &lessonId, QObject *parent = nullptr);
    ~HostPlayers() override;

    Mode mode() const { return m_mode; }
    // The student has signed in: the lesson is looked up and its window opened.
    // False (logged) when there is no such lesson or the window refused it;
    // the host then ends.
    bool open();
    QDialog *window() const { return m_window; }

    // The lesson of the courses reply: the given id, else the first
    // second-screen lesson of the mode's kind; empty when there is none or
    // the given lesson is no second-screen lesson of that kind.
    static QJsonObject findLesson(const QJsonObject &courses, Mode mode, const QString &lessonId);
    // A live info as the second-screen live window of the client takes it
    // ({"conf": {"pullConfs": [...]}}) in the form the standalone one reads
    // ({"pullConfs": {"conf": [...]}}).
    static QString standaloneLiveInfo(const QString &liveInfo);

private:
    bool fetchCourses(QJsonObject *courses);
    bool openRecorded(const QJsonObject &lesson);
    bool openLive(const QJsonObject &lesson);
    void onWindowState(int state);
    void onChatQuery(const QCefQuery &query);

    Mode m_mode = Mode::None;
    QString m_lessonId;
    QPointer<QDialog> m_window;
};
