#pragma once

#include "broadview_export.h"

#include <QWidget>

class CustomSlider;
class QGridLayout;
class QHBoxLayout;
class QLabel;
class QMenu;
class QPushButton;

// The control bar of the second-screen playback window and of the standalone
// recorded-lesson player: the progress slider with its marks, play/pause and
// replay, play time and length, the speed menu, the mark list (the client's
// window only), volume and full screen. It only lays the controls out and
// signals the chosen speed; PlayerControl drives them. GUI thread only.
class BROADVIEW_EXPORT PlayerControlUi : public QWidget
{
    Q_OBJECT
public:
    struct Options
    {
        // The button that opens the lesson's mark list.
        bool markListButton = true;
    };

    explicit PlayerControlUi(QWidget *parent = nullptr);
    PlayerControlUi(QWidget *parent, const Options &options);
    ~PlayerControlUi() override;

    // Back to the idle look before a video: replay hidden, play shown, no
    // times, the slider at 0, "1.0X". Checked states, volume and marks stay.
    void resetControls();
    void resetUi() { resetControls(); }

    // The speeds of the menu, fastest first.
    static QStringList speeds();

    QGridLayout *gridLayout = nullptr;
    QWidget *controlRow = nullptr;
    QHBoxLayout *rowLayout = nullptr;
    CustomSlider *videoSlider = nullptr;      // "VideoSlider", 0 to kSliderMaximum
    QPushButton *startOrPauseBtn = nullptr;   // "StartOrPausebtn", checked while playing
    QPushButton *restartPlayBtn = nullptr;    // "RestartPlayBtn", hidden
    QLabel *timeCurrent = nullptr;            // "TimeCurrent"
    QLabel *timeTotal = nullptr;              // "TimeTotal"
    QMenu *speedMenu = nullptr;               // "SpeedMenu"
    QPushButton *speedBtn = nullptr;          // "SpeedBtn"
    QLabel *voiceLabel = nullptr;             // "VoiceLabel"
    CustomSlider *voiceSlider = nullptr;      // "VoiceSlider", 0 to 99
    QPushButton *fullScreen = nullptr;        // "FullScreen", checked in full screen
    QPushButton *playerBackClassMarkBtn = nullptr; // "PlayerBackClassMarkBtn", null without the option

    static constexpr int kSliderMaximum = 100000;

signals:
    void sigSpeed(float val);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void onSpeedButtonClicked();
};
