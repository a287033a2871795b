#pragma once

#include "classkit_export.h"

#include "ui_threesplitscreentoolbarwidget.h"

#include <QWidget>

class VolumWidget;

// The hover toolbar of the three-split classrooms: refresh, sound on and off
// with the volume pop-up on hover, and full screen. A frameless translucent
// window owned by its classroom window, which places, shows and hides it. It
// keeps the student's room volume and mute choice in the user's settings and
// applies them to the class's vendor.
class CLASSKIT_EXPORT ThreeSplitScreenToolBarWidget : public QWidget, public Ui::ThreeSplitScreenToolBarWidget
{
    Q_OBJECT
public:
    explicit ThreeSplitScreenToolBarWidget(QWidget *parent = nullptr);
    ~ThreeSplitScreenToolBarWidget() override;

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

    VolumWidget *m_volumWidget = nullptr;
};
