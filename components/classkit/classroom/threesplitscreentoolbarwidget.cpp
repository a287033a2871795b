/*
 * Runs the hover toolbar of a three-split classroom, with its sound button working in one of two
 * modes chosen by the options. The constructor builds the form and the volume pop-up and restores
 * the stored volume and, in the mute mode, the stored mute choice. Later clicks change the
 * button's look, the class's room volume and the settings together. Refresh and full screen are
 * only passed on as signals.
 */
#include "threesplitscreentoolbarwidget.h"

#include "classroomwindowroads.h"
#include "roomvolumestep.h"
#include "rtcmanager.h"
#include "classkitlogging.h"
#include "userdatautil.h"
#include "volumwidget.h"

#include <QMouseEvent>

namespace {

const char kSoundOnLook[] =
    "QPushButton{border:0px; border-image: url(:/vureZiruroDedozoz/Resources/images/volumeNormal.png);}"
    "QPushButton:hover{border-image: url(:/vureZiruroDedozoz/Resources/images/volumeHover.png);}"
    "QPushButton:pressed{border-image: url(:/vureZiruroDedozoz/Resources/images/volumePressed.png);}";
const char kMutedLook[] =
    "QPushButton{border:0px; border-image: url(:/vureZiruroDedozoz/Resources/images/silenceNormal.png);}"
    "QPushButton:hover{border-image: url(:/vureZiruroDedozoz/Resources/images/silenceHover.png);}"
    "QPushButton:pressed{border-image: url(:/vureZiruroDedozoz/Resources/images/silencePressed.png);}";

} // namespace

ThreeSplitScreenToolBarWidget::ThreeSplitScreenToolBarWidget(QWidget *parent)
    : ThreeSplitScreenToolBarWidget(parent, Options())
{
}

ThreeSplitScreenToolBarWidget::ThreeSplitScreenToolBarWidget(QWidget *parent, const Options &options)
    : QWidget(parent), m_options(options)
{
    setupUi(this);
    // The dialog flag keeps the bar a separate window despite its parent, which translucency over
    // other windows depends on.
    setWindowFlags(windowFlags() | Qt::FramelessWindowHint | Qt::Dialog);
    setAttribute(Qt::WA_TranslucentBackground);

    UserDataUtil &settings = UserDataUtil::Instance();
    m_volumWidget = new VolumWidget(this);
    m_volumWidget->setPlayerType(VolumWidget::RoomPlayer);
    m_volumWidget->setVolumValue(storedVolume());

    showSoundOnLook();
    // Without a mute there is no choice to restore, so the stored one is neither read nor changed
    // in this mode.
    if (m_options.volumeButton == VolumeButton::PopUpOnClick)
        return;
    // Only the button is brought in line with the stored choice here; no branch sends a volume to
    // the class. A first run is recorded as sound on, and an unknown value leaves the button as
    // the form made it.
    switch (settings.getAgoraVolumMute()) {
    case kMuteNeverSet:
        settings.setAgoraVolumMute(kSoundOn);
        break;
    case kSoundOn:
        pushButtonVolum->setChecked(false);
        break;
    case kMuted:
        pushButtonVolum->setChecked(true);
        showMutedLook();
        break;
    default:
        break;
    }
}

ThreeSplitScreenToolBarWidget::~ThreeSplitScreenToolBarWidget() = default;

int ThreeSplitScreenToolBarWidget::storedVolume() const
{
    UserDataUtil &settings = UserDataUtil::Instance();
    // A missing value, or one that is not a number, turns into 0 through toInt.
    if (m_options.volumeButton == VolumeButton::PopUpOnClick)
        return settings.getValue(QStringLiteral("volumValue")).toInt();
    return settings.getAgoraVolum();
}

void ThreeSplitScreenToolBarWidget::showSoundOnLook()
{
    pushButtonVolum->setStyleSheet(QLatin1String(kSoundOnLook));
}

void ThreeSplitScreenToolBarWidget::showMutedLook()
{
    pushButtonVolum->setStyleSheet(QLatin1String(kMutedLook));
}

void ThreeSplitScreenToolBarWidget::on_pushButtonVolum_clicked()
{
    if (m_options.volumeButton == VolumeButton::PopUpOnClick) {
        // The button's own checked state toggles and means nothing here.
        ClassroomWindowRoads::showVolumePopUpAbove(m_volumWidget, pushButtonVolum, m_options.popUpGap);
        return;
    }
    UserDataUtil &settings = UserDataUtil::Instance();
    // The button has already toggled when clicked arrives, so checked means the user has just
    // asked for silence. Muting leaves the stored volume alone, which is what lets the other
    // branch restore it: with 60 stored, one click sends 0 and the next sends 60.
    if (pushButtonVolum->isChecked()) {
        showMutedLook();
        qCDebug(lcClasskit) << "设置音量大小，值： " << 0;
        RtcManager::getInstance()->setRoomVolume(0);
        settings.setAgoraVolumMute(kMuted);
    } else {
        showSoundOnLook();
        const int volume = settings.getAgoraVolum();
        qCDebug(lcClasskit) << "设置音量大小，值： " << volume;
        RtcManager::getInstance()->setRoomVolume(volume);
        settings.setAgoraVolumMute(kSoundOn);
    }
}

void ThreeSplitScreenToolBarWidget::on_pushButtonVolum_volumeButtonEnterEvent()
{
    // In the click mode hovering must do nothing, or the pop-up would open at a different place
    // before the click.
    if (m_options.volumeButton == VolumeButton::MuteWithPopUpOnHover)
        ClassroomWindowRoads::showVolumePopUp(m_volumWidget, pushButtonVolum, this);
}

void ThreeSplitScreenToolBarWidget::mouseMoveEvent(QMouseEvent *event)
{
    // The pop-up is given the screen position of the mouse, since a position relative to this bar
    // would mean nothing to another widget.
    m_volumWidget->hideWidget(event->globalPos());
    QWidget::mouseMoveEvent(event);
}

void ThreeSplitScreenToolBarWidget::synchronizationVolumeValue(int step)
{
    stepRoomVolume(m_volumWidget, step);
}

void ThreeSplitScreenToolBarWidget::on_horizontalSliderVolum_valueChanged()
{
    if (!m_volumWidget)
        return;
    const int volume = m_volumWidget->getVolumValue();
    if (volume != 0 && m_options.volumeButton == VolumeButton::MuteWithPopUpOnHover) {
        pushButtonVolum->setChecked(false);
        showSoundOnLook();
    }
    RtcManager::getInstance()->setRoomVolume(volume);
    UserDataUtil::Instance().setAgoraVolum(volume);
}

void ThreeSplitScreenToolBarWidget::on_pushButtonRefresh_clicked()
{
    emit refreshRequested();
}

void ThreeSplitScreenToolBarWidget::on_pushButtonFullScreen_clicked()
{
    // Receivers get the state after the click, so true stands for a button that has just become
    // checked.
    emit fullScreenClicked(pushButtonFullScreen->isChecked());
}

void ThreeSplitScreenToolBarWidget::showEvent(QShowEvent *event)
{
    // Set on each show: a frameless translucent window can otherwise come back from a minimised
    // state without being repainted.
    setAttribute(Qt::WA_Mapped);
    QWidget::showEvent(event);
}
