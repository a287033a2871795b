/*
 * Pop-up volume slider with a percentage label. Dragging and setVolumValue() both move the slider,
 * and its valueChanged slot, which setupUi() connects by name, updates the label and hands the
 * value to the live room or the playback engine by player type. It hides when the pointer leaves
 * it, or when hideWidget() is told of a point outside the hotspot.
 */
#include "volumwidget.h"

#include "ui_volumwidget.h"

#include "classmodes.h"
#include "quizpanellogging.h"
#include "rtcmanager.h"
#include "userdatautil.h"
#include "videoenginemanager.h"
#include "windowclassstyle.h"

#include <QEvent>

#include <atomic>

namespace {
const QSize kPanelSize(56, 220);
// The class style is shared by every window of the class: once per process.
std::atomic<bool> g_dropShadowSwitchedOff{false};
} // namespace

VolumWidget::VolumWidget(QWidget *parent) : QWidget(parent), ui(new Ui::VolumWidget)
{
    ui->setupUi(this);
    setAutoFillBackground(true);
    setWindowFlags(windowFlags() | Qt::FramelessWindowHint | Qt::Dialog);
    setAttribute(Qt::WA_TranslucentBackground);
    ui->verticalSliderVolum->setValue(0);
    setMouseTracking(true);
    ui->label->hide();
    setFixedSize(kPanelSize);
}

VolumWidget::~VolumWidget()
{
    delete ui;
}

void VolumWidget::setVolumValue(int value)
{
    // Slider first: a changed value runs the valueChanged slot at once, which applies the volume
    // and writes the slider's own value to the label, and the text set next has to replace that.
    ui->verticalSliderVolum->setValue(value);
    // The value given, also where the slider stops at its top (a step to 100).
    ui->label->setText(QStringLiteral("%1%2").arg(value).arg(QStringLiteral("%")));
}

int VolumWidget::getVolumValue() const
{
    return ui->verticalSliderVolum->value();
}

void VolumWidget::setVolumeMute(bool mute)
{
    Q_UNUSED(mute)
}

void VolumWidget::hideWidget(const QPoint &globalPoint)
{
    // The hotspot is compared with a global point, so it has to be kept in screen coordinates.
    if (isVisible() && !m_hotspotRect.contains(globalPoint))
        hide();
}

bool VolumWidget::event(QEvent *event)
{
    // exchange() returns the former value, so just the first window id change in the process gets
    // through, whichever panel it comes from.
    if (event->type() == QEvent::WinIdChange && !g_dropShadowSwitchedOff.exchange(true))
        WindowClassStyle::switchOffDropShadow(winId());
    return QWidget::event(event);
}

void VolumWidget::leaveEvent(QEvent *event)
{
    hide();
    QWidget::leaveEvent(event);
}

void VolumWidget::on_verticalSliderVolum_valueChanged()
{
    const int value = ui->verticalSliderVolum->value();
    qCDebug(lcQuizpanel) << "void VolumWidget::on_verticalSliderVolum_valueChanged():" << value;
    ui->label->setText(QStringLiteral("%1%2").arg(value).arg(QStringLiteral("%")));
    qCDebug(lcQuizpanel) << "ThreeSplitScreenToolBarWidget::on_horizontalSliderVolum_valueChanged"
                         << "设置音量大小，值： " << value;
    // The volume is stored per source, live and playback apart; another player type changes the
    // label alone.
    if (m_playerType == PlayerLive) {
        RtcManager::getInstance()->setRoomVolume(value);
        UserDataUtil::getInstance()->setAgoraVolum(value);
    } else if (m_playerType == PlayerPlayback) {
        VideoEngineManager::getInstance()->setPlayerVolume(value);
        UserDataUtil::getInstance()->setVlcVolum(value);
    }
}

void VolumWidget::on_pushButtonVolum_clicked()
{
}

QSlider *VolumWidget::slider() const
{
    return ui->verticalSliderVolum;
}

QString VolumWidget::labelText() const
{
    return ui->label->text();
}
