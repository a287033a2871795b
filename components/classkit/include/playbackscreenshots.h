#pragma once

#include "classkit_export.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <functional>

class QWidget;

// A recorded lesson's screenshot becomes the student's mark: the picture of
// the playing window is taken with the player's time at that moment, uploaded,
// bound to the lesson on the service, and only once the service kept it put
// on the window's progress slider with "标记成功"; any failure says
// "标记失败". Only the two playback windows take part (player types 3 and 5);
// an upload answer for any other player belongs to someone else. The program
// that owns the windows keeps one and hands it the upload answers. GUI
// thread only; the binding request is synchronous.
class CLASSKIT_EXPORT PlaybackScreenshots
{
public:
    static constexpr int kThreeSplitPlayer = 3;
    static constexpr int kWholeBodyPlayer = 5;
    static bool isPlaybackPlayer(int playerType);

    // What the binding names of the lesson.
    struct Lesson
    {
        qint64 productId = 0;
        qint32 subjectId = 0;
        qint64 lessonId = 0;
    };

    enum class Outcome {
        NotOurs,      // another player's upload, or no screenshot waits for it
        UploadFailed, // "标记失败": the upload gave no address
        BindFailed,   // "标记失败": the service did not keep the binding
        Marked,       // "标记成功": bound, and marked where the video has a length
    };

    using AddMark = std::function<void(const QString &text, int x)>;

    // Takes the picture of window for a screenshot of that player type, named
    // by ScreenShotBtn::newPicturePath, and uploads it ("ossUploadUrl", tagged
    // with the player type). False, with nothing uploaded, for another player
    // type, no window, or a picture that was not saved.
    bool capture(int playerType, QWidget *window);
    // A picture already saved at path (the screenshot button's own capture),
    // taken now; or taken at shotTimeMs of a video lengthMs long.
    bool upload(int playerType, const QString &path);
    bool upload(int playerType, const QString &path, qint64 shotTimeMs, qint64 lengthMs);
    // The upload's answer (finishUploadFile): binds the picture and, once the
    // service kept it, calls addMark with the time label and the place on a
    // bar screenWidth pixels wide.
    Outcome uploaded(const QByteArray *reply, int playerType, const Lesson &lesson, int screenWidth,
                     const AddMark &addMark);

    int pending() const { return m_pending.size(); }

private:
    struct Shot
    {
        int playerType = 0;
        qint64 shotTimeMs = 0;
        qint64 lengthMs = 0;
    };
    bool send(const Shot &shot, const QString &path);
    static Shot shotNow(int playerType);

    // The uploads under way, oldest first: each gets one answer.
    QList<Shot> m_pending;
};
