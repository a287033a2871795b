#pragma once

#include "classkit_export.h"

#include "classmodes.h"
#include "ui_threesplitscreenplaybacktoolbarwidget.h"

#include <QString>
#include <QWidget>

class PlaybackHost;
class PlaybackWindowBase;
class QAction;
class QMenu;
class VolumWidget;

// The control strip that floats over the bottom of a three-split recorded
// lesson (the client's and the frame's): the progress slider with the
// lesson's marks, play, pause and replay, the played and total times, the
// mark list, the rate menu, the volume with its pop-up and the bars-hidden
// mode. It drives the process's one video player and keeps its window's
// progress reporter (through the window's PlaybackHost) in step with every
// pause, resume, replay and jump. A frameless window of its own, owned by its
// playback window.
//
// The slider's scale is the position times 1000000; times are milliseconds.
// GUI thread only.
class CLASSKIT_EXPORT PlaybackToolBarBase : public QWidget, public Ui::ThreeSplitScreenPlaybackToolBarWidget
{
    Q_OBJECT
public:
    enum PlayStatus {
        Playing = 0, // the pause picture: a click pauses
        Paused = 1,  // the play picture: a click resumes
        Ended = 2,   // the replay picture: a click plays the lesson again
    };
    // The rates the menu offers, top to bottom.
    static const char *const kRates[5];
    // A stored rate below this counts as none.
    static constexpr float kLowestStoredRate = 0.5f;
    // Volume with no stored mute state yet.
    static constexpr int kFirstVolume = 80;
    // The mark-list panel's width along the window's right edge.
    static constexpr int kMarkListWidth = 323;
    // The rate menu stands this far above its button.
    static constexpr int kRateMenuGap = 10;

    ~PlaybackToolBarBase() override;

    void setTotalTime(quint64 ms);
    void setCurrentTime(quint64 ms);
    // Moves the slider unless the student holds it.
    void setCurrentProgress(quint64 value);
    void setPlayStatus();
    void setStopStatus();
    // Restores the stored rate into the player and the button; the player
    // plays every newly opened video at 1.0.
    void initPalyRate();
    void initPlayRateMenu();
    VolumWidget *getVolumWidget() const { return m_volumWidget; }

    int playStatus() const { return m_playStatus; }
    float playRate() const { return m_playRate; }
    bool sliderPressed() const { return m_sliderPressed; }
    QMenu *speedMenu() const { return m_speedMenu; }
    PlaybackWindowBase *playbackWindow() const { return m_window; }

    // "hh:mm:ss" of a time of day, wrapping at 24 hours.
    static QString timeText(quint64 ms);

    // The rate steps of the toolbar without step buttons: Reduce raises the
    // rate by 0.5 below 2.0, Increase lowers it by 0.5 above 0.5; both store
    // it under "ThreePalyBackRate". No button of the form reaches them.
    void on_pushButtonReduce_clicked();
    void on_pushButtonIncrease_clicked();
    void on_horizontalSliderVolum_valueChanged() {}

signals:
    void pushButtonFullscreenClicked();

public slots:
    // A press on the slider: the range watched so far is recorded, the
    // video jumps there and the slider stays where the student holds it.
    void OnMouseClickPosition(int value);
    // The release (or a key's jump): the video goes to that place and the
    // next watched range starts there. With no video open (after the end)
    // the lesson is opened again first.
    void OnMouseReleasedPosition(int value);
    // A mark's play button: play from a little before the mark.
    void onPlayButtonClicked(qulonglong shotTime);
    void on_pushButtonPlay_clicked();
    void on_pushButtonVolum_clicked();
    void on_pushButtonFullscreen_clicked();
    void on_pushButtonMarkList_clicked();
    void on_pushButtonVolum_volumeButtonEnterEvent();

protected:
    // What one program's toolbar does differently.
    struct Options
    {
        StudyType studyType = StudyThreeSplitPlayback;
        // The mark-list button and the panel's play buttons.
        bool markList = true;
    };

    PlaybackToolBarBase(PlaybackWindowBase *window, const Options &options);

    void mouseMoveEvent(QMouseEvent *event) override;
    void showEvent(QShowEvent *event) override;

private slots:
    void onPlayRateButtonClicked();
    void onPlayRateActionTriggered(QAction *action);

private:
    PlaybackHost *host() const;
    void showPlayButtonAs(const char *image);
    void showVolumeButtonAs(const char *image);
    void applyRate(float rate, const QString &textForm);
    // Jumps to the fraction of the video; false when no video with a length is open.
    bool seekTo(float position);
    // Opens the lesson again to play from a little before markMs.
    bool reopenAt(quint64 markMs);

    PlaybackWindowBase *m_window;
    Options m_options;
    bool m_sliderPressed = false;
    float m_playRate = 1.0f;
    int m_playStatus = Playing;
    QMenu *m_speedMenu = nullptr;
    VolumWidget *m_volumWidget = nullptr;
};
