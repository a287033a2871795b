#pragma once

#include "classkit_export.h"

#include "classmodes.h"

#include <QString>
#include <QWidget>

class CustomSlider;
class PlaybackHost;
class PlaybackWindowCore;
class QAction;
class QLabel;
class QMenu;
class QPushButton;
class VolumeButton;
class VolumWidget;

// What the control strips that float over the bottom of a recorded lesson
// share (the three-split and whole-body ones, the client's and the frame's):
// the progress slider with the lesson's marks, play, pause and replay, the
// played and total times, the mark list, the rate menu, the volume with its
// pop-up and the bars-hidden button. It drives the process's one video player
// and keeps its window's progress reporter (through the window's
// PlaybackHost) in step with every pause, resume, replay and jump. A
// frameless window of its own, owned by its playback window. Each family's
// bar brings its form and hands its controls over (attachControls); what a
// family does differently is an option.
//
// The slider's scale is the position times 1000000; times are milliseconds.
// GUI thread only.
class CLASSKIT_EXPORT PlaybackToolBarBase : public QWidget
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
    PlaybackWindowCore *playbackWindow() const { return m_window; }
    // The form's shared controls.
    CustomSlider *progressSlider() const { return m_controls.slider; }
    QPushButton *playButton() const { return m_controls.play; }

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
    // the lesson is opened again first, where the family does so.
    void OnMouseReleasedPosition(int value);
    // A mark's play button: play from a little before the mark.
    void onPlayButtonClicked(qulonglong shotTime);
    void on_pushButtonPlay_clicked();
    void on_pushButtonVolum_clicked();
    void on_pushButtonFullscreen_clicked();
    void on_pushButtonMarkList_clicked();
    void on_pushButtonVolum_volumeButtonEnterEvent();

protected:
    // What one family's toolbar does differently.
    struct Options
    {
        StudyType studyType = StudyThreeSplitPlayback;
        // The mark-list button and the panel's play buttons.
        bool markList = true;
        // A pause closes the watched range and a resume opens the next one;
        // otherwise reporting runs on through a pause.
        bool pauseEndsRange = true;
        // A release on the slider after the end opens the lesson there again;
        // otherwise the jump finds no video.
        bool releaseReopens = true;
        // The play button says what a click does ("播放", "重播").
        bool playButtonTips = true;
        // The bars-hidden button shows; hidden, its command still comes from
        // the mark list's opening.
        bool fullScreenButton = true;
        // The rate button's and menu's font family; empty: the default family.
        // Latin-1 text, not a literal: a literal in this header would be a symbol of every library using it.
        QString rateFontFamily = QLatin1String("Microsoft YaHei");
    };
    // The form's controls the shared behaviour drives.
    struct Controls
    {
        CustomSlider *slider = nullptr;
        QPushButton *play = nullptr;
        QLabel *currentTime = nullptr;
        QLabel *totalTime = nullptr;
        QPushButton *markList = nullptr;
        QPushButton *rate = nullptr;
        VolumeButton *volume = nullptr;
        QPushButton *fullScreen = nullptr;
    };

    // The shared controls of a family's form: the families' forms give them
    // the same names.
    template <class Form>
    static Controls controlsOf(Form &form)
    {
        Controls controls;
        controls.slider = form.horizontalSliderPlayProgress;
        controls.play = form.pushButtonPlay;
        controls.currentTime = form.labelCurrentTime;
        controls.totalTime = form.labelTotalTime;
        controls.markList = form.pushButtonMarkList;
        controls.rate = form.pushButton;
        controls.volume = form.pushButtonVolum;
        controls.fullScreen = form.pushButtonFullscreen;
        return controls;
    }

    PlaybackToolBarBase(PlaybackWindowCore *window, const Options &options);
    // The second half of construction, once the family's form is set up: the
    // rate menu, the window flags, the slider's and the mark list's
    // connections, the volume pop-up with the stored volume and mute state.
    void attachControls(const Controls &controls);

    // The play button's click changed the play state (from the state before);
    // a family tells its window here.
    virtual void playStatusChanged(int previous);
    // The bars-hidden button or the mark list's opening asks the window to
    // hide its bars.
    virtual void requestBarsHidden();

    void mouseMoveEvent(QMouseEvent *event) override;
    void showEvent(QShowEvent *event) override;

private slots:
    void onPlayRateButtonClicked();
    void onPlayRateActionTriggered(QAction *action);

private:
    PlaybackHost *host() const;
    // A font rule of that size in the family the options name.
    QString rateFont(int pixels) const;
    void showPlayButtonAs(const char *image);
    void showVolumeButtonAs(const char *image);
    void applyRate(float rate, const QString &textForm);
    // Jumps to the fraction of the video; false when no video with a length is open.
    bool seekTo(float position);
    // Opens the lesson again to play from a little before markMs.
    bool reopenAt(quint64 markMs);

    PlaybackWindowCore *m_window;
    Options m_options;
    Controls m_controls;
    bool m_sliderPressed = false;
    float m_playRate = 1.0f;
    int m_playStatus = Playing;
    QMenu *m_speedMenu = nullptr;
    VolumWidget *m_volumWidget = nullptr;
};
