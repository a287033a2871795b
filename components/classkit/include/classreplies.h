#pragma once

#include "classkit_export.h"

#include <QByteArray>
#include <QMap>
#include <QString>
#include <QVariant>

class ClassroomHost;
class QWidget;

// The asynchronous replies of the live class (sign-in, the link-mic prize, the
// red envelope, the assessment offer and the assessment), the classroom
// screenshot road (the file, the grab, the upload and the bind) and the credits
// of progress posts. The reply buffers stay the sender's: read during the call,
// never kept. GUI thread only.
class CLASSKIT_EXPORT ClassReplies
{
public:
    explicit ClassReplies(ClassroomHost *host);
    ~ClassReplies();

    ClassReplies(const ClassReplies &) = delete;
    ClassReplies &operator=(const ClassReplies &) = delete;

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

    // The screenshot bind request's body (compact JSON).
    static QByteArray screenShotBindBody(const QString &imageUrl, const QString &thumbnailUrl, qint64 shotTime);

private:
    // The class's window as a widget, null without one.
    QWidget *classroomWidget() const;

    ClassroomHost *m_host;
    bool m_isHaveRedEnvelope = false;
    int m_pendingScreenShotPlayerType = -1;
};
