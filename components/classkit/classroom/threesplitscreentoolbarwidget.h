#pragma once

#include "classkit_export.h"

#include "ui_threesplitscreentoolbarwidget.h"

#include <QWidget>

class VolumWidget;

// The hover toolbar of the three-split classrooms: refresh, sound on and off
// with the volume pop-up on hover, and full screen. A frameless translucent
// window owned by its classroom window, which places, shows and hides it. It
// keeps the student's room volume and mute choice in the user's settings and
// applies them to the class's vendor. What a program's toolbar does otherwise
// with its volume button is an option.
class CLASSKIT_EXPORT ThreeSplitScreenToolBarWidget : public QWidget, public Ui::ThreeSplitScreenToolBarWidget
{
    Q_OBJECT
public:
    // What the volume button does.
    enum class VolumeButton {
        // Mutes and unmutes (the choice kept in the settings); the pop-up opens
        // on hover, centred above the button on the bar's top edge.
        MuteWithPopUpOnHover,
        // A click opens the pop-up, centred above the button, its bottom edge
        // popUpGap pixels above the button's top; there is no mute. The stored
        // room volume reads as 0 where none was stored.
        PopUpOnClick,
    };
    struct Options
    {
        VolumeButton volumeButton = VolumeButton::MuteWithPopUpOnHover;
        int popUpGap = 35;
    };

    explicit ThreeSplitScreenToolBarWidget(QWidget *parent = nullptr);
    ThreeSplitScreenToolBarWidget(QWidget *parent, const Options &options);
    ~ThreeSplitScreenToolBarWidget() override;

    const Options &options() const { return m_options; }
    // The stored room volume ("volumValue"), as the options read it.
    int storedVolume() const;

    QWidget *getBackgroundWidget() const { return backgroundWidget; }
    VolumWidget *getVolumWidget() const { return m_volumWidget; }

    // The volume by step x 10, kept within 0 to 100 (above 100 gives 99, the
    // slider's top); the mute choice is left alone.
    void synchronizationVolumeValue(int step);

    // The stored mute choice (UserDataUtil::getAgoraVolumMute).
    static constexpr int kMuteNeverSet = 0;
    static constexpr int kSoundOn = 1;
    static constexpr int kMuted = 2;

signals:
    void fullScreenClicked(bool checked);
    // The refresh button: the program that made the window reloads the page.
    void refreshRequested();

private slots:
    void on_pushButtonVolum_clicked();
    void on_pushButtonRefresh_clicked();
    void on_pushButtonFullScreen_clicked();
    void on_pushButtonVolum_volumeButtonEnterEvent();

private:
    // Not a slot: the volume slider lives in the volume pop-up, not in this
    // form, so the form's wiring by name would only warn about it.
    void on_horizontalSliderVolum_valueChanged();

protected:
    void mouseMoveEvent(QMouseEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void showSoundOnLook();
    void showMutedLook();

    Options m_options;
    VolumWidget *m_volumWidget = nullptr;
};
