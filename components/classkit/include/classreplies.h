#pragma once

#include "classkit_export.h"

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QString>
#include <QVariant>

#include <memory>

class ClassProgram;
class ClassroomHost;
class QTimer;
class QWidget;

// The asynchronous replies of the live class (sign-in, the link-mic prize, the
// red envelope, the assessment offer and the assessment), the classroom
// screenshot road (the file, the grab, the upload and the bind) and the credits
// of progress posts; and the class's own two requests, the delayed sign-in and
// the leave request. The reply buffers stay the sender's: read during the call,
// never kept. GUI thread only.
class CLASSKIT_EXPORT ClassReplies
{
public:
    explicit ClassReplies(ClassroomHost *host);
    ~ClassReplies();

    ClassReplies(const ClassReplies &) = delete;
    ClassReplies &operator=(const ClassReplies &) = delete;

    // The class's sign-in (signInUrl with the live room and the join id, each
    // percent-encoded), posted once delayMs after the class opened; a class
    // closed before that signs in nowhere. A second schedule restarts the wait.
    // Its reply comes back through HttpUtil::finishSignIn (onSignIn).
    void scheduleSignIn(int delayMs);
    void cancelSignIn();
    bool signInPending() const;
    // The leave request of a class that closes (leaveLiveUrl with the join id,
    // percent-encoded): the reply body for the caller's log, empty when the
    // exchange failed. Nothing else reads it.
    static QByteArray postLeaveRequest();

    void onSignIn(const QByteArray *reply);
    void onMicrophoneEnd(const QByteArray *reply);
    void onDrawRedEnvelope(const QByteArray *reply);
    void onCanAssessment(const QByteArray *reply);
    void onCurriculumAssessment(const QByteArray *reply);
    void onUploadFile(const QByteArray *reply, int playerType);
    // Only a classroom window is ever grabbed: 2 the three-split, 4 the
    // whole-body window; never the whole screen.
    void onScreenShot(int playerType, QString &mark);
    void screenCB(int result, const char *path);
    void onFinishStudyReport(QMap<QString, QVariant> &report);

    // Set when a red-envelope draw won coins.
    bool haveRedEnvelope() const { return m_isHaveRedEnvelope; }
    void setHaveRedEnvelope(bool have) { m_isHaveRedEnvelope = have; }

    // The screenshot bind request's body (compact JSON), of the client's class.
    static QByteArray screenShotBindBody(const QString &imageUrl, const QString &thumbnailUrl, qint64 shotTime);
    // The same of the program's class.
    static QByteArray screenShotBindBody(const ClassProgram &program, const QString &imageUrl,
                                         const QString &thumbnailUrl, qint64 shotTime);

    // True for the classroom screenshots' player types (2 the three-split, 4
    // the whole-body window).
    static bool isClassroomPlayerType(int playerType);
    // Uploads this object started and not yet answered.
    int pendingUploads() const { return m_pendingUploads.size(); }

private:
    // The class's window as a widget, null without one.
    QWidget *classroomWidget() const;
    // What an award or a tip shows over: the class's window, else the main window.
    QWidget *awardParent() const;
    void upload(const QString &path, int playerType);

    ClassroomHost *m_host;
    std::unique_ptr<QTimer> m_signInTimer;
    bool m_isHaveRedEnvelope = false;
    int m_pendingScreenShotPlayerType = -1;
    // The player types of the uploads under way, oldest first: each answer is
    // taken by one, and an answer to anyone else's upload by none.
    QList<int> m_pendingUploads;
};
