#pragma once

#include "atrion_export.h"

#include "atrion/recordedcalls.h"
#include "choicequestiondialog.h"

#include <QString>
#include <QStringList>
#include <QWidget>

class QPushButton;

namespace atrion {

// The frame's three-split playback window. This form records what it is asked,
// shows the native video area the player draws into and the relayed player's
// signals, and asks the program to close it with its close button.
// GUI thread only.
class ATRION_EXPORT ThreeSplitScreenPlaybackWidget : public QWidget, public RecordedCalls
{
    Q_OBJECT
public:
    ThreeSplitScreenPlaybackWidget(QWidget *parent, const QString &chatUrl);
    ~ThreeSplitScreenPlaybackWidget() override;

    QWidget *getWidgetVideo() const { return m_video; }
    void loadChatUrl(const QString &url);
    void setLessonName(const QString &name);
    void setPlaybackMarked(bool marked);
    void setFirtShow(bool first);
    void hideWidgets();
    // Tells the chat page the lesson's player closed.
    void playbackClose(int lessonId);
    // A mark of that type at the position on the progress slider.
    void addMark(const QString &text, int position, int markType);
    // "text@position" of each mark added, in order.
    QStringList marks() const { return m_marks; }
    // The question cards over the window (recorded, not shown).
    void showChoiceDialog(QStringList &options, QStringList &correct, ChoiceMode mode);
    void showChoiceDialogPlus(QStringList &options, QStringList &correct);
    void showJudgeDialog(QStringList &correct);
    // The toolbar's two calls at a start: the play state and the saved rate.
    void setPlayStatus();
    void initPalyRate();

    // The relayed player: the length at each start of playing, the time, the position, a stream text.
    void onLoadingVideoFinish(qint64 lengthMs);
    void onCurrentTime(qint64 timeMs);
    void onPositionChanged(float position);
    void onVlcSeiData(const QString &text);

    QString chatUrl() const { return m_chatUrl; }
    bool playbackMarked() const { return m_marked; }
    qint64 lengthMs() const { return m_lengthMs; }
    qint64 timeMs() const { return m_timeMs; }
    float position() const { return m_position; }

signals:
    // The video has loaded (its first length): the loading dialog may go.
    void videoLoaded();
    // The student closes the lesson.
    void closeRequested();

protected:
    void hideEvent(QHideEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    QWidget *m_video = nullptr;
    QPushButton *m_closeButton = nullptr;
    QString m_chatUrl;
    QStringList m_marks;
    bool m_marked = false;
    qint64 m_lengthMs = 0;
    qint64 m_timeMs = 0;
    float m_position = 0;
};

} // namespace atrion
