#pragma once

#include "classkit_export.h"

#include <QByteArray>
#include <QElapsedTimer>
#include <QObject>
#include <QString>

class ClassroomHost;
class RtcManager;

// In-class questions: the teacher's question opens the card of its type on the
// class's window; the teacher's end shows the stop-answer pop-up and posts the
// empty answer of a question the student left open. Keeps the question timer.
// GUI thread only; a card waits in a nested event loop.
class CLASSKIT_EXPORT QuestionController : public QObject
{
    Q_OBJECT
public:
    QuestionController(ClassroomHost *host, RtcManager *rtc, QObject *parent);
    ~QuestionController() override;

    // Brings the main window to the front, bans the chat and opens the card.
    // Where the program ignores a repeated question, one with the id of the
    // question started last changes nothing at all.
    void startAnswerProblem(const QString &problemJson);
    // Lifts the ban; a question still open gets the stop-answer pop-up and
    // one empty answer posted to "answerUrl".
    void endAnswerProblem();
    QString currentProblem() const { return m_currentProblem; }

    // The question timer: restarted at each question; whole seconds since.
    void begainAnswer();
    int endAnswer() const;

    // The empty answer of the open question, from the application properties.
    static QByteArray emptyAnswerBody();

signals:
    // The question read, before its card waits.
    void problemStarted(const QString &problemJson);
    void problemEnded();

private:
    ClassroomHost *m_host;
    RtcManager *m_rtc;
    QElapsedTimer m_answerTime;
    QString m_currentProblem;
    // The id of the question started last (a stream repeats its question).
    QString m_lastProblemId;
};
