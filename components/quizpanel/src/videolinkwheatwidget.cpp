/*
 * Frameless window for one video link participant, with a background widget for callers to use and
 * a head photo label filled by link type or by path. Mute state is passed on to a separate name
 * widget.
 */
#include "videolinkwheatwidget.h"

#include "ui_videolinkwheatwidget.h"

#include "headphoto.h"
#include "usernamewidget.h"

namespace {
const QSize kInitialSize(400, 300);
} // namespace

VideoLinkWheatWidget::VideoLinkWheatWidget(QWidget *parent) : QWidget(parent), ui(new Ui::VideoLinkWheatWidget)
{
    ui->setupUi(this);
    setWindowFlags(windowFlags() | Qt::Dialog | Qt::FramelessWindowHint);
    // Move events then arrive without a pressed button too.
    setMouseTracking(true);
    setFixedSize(kInitialSize);
}

VideoLinkWheatWidget::~VideoLinkWheatWidget()
{
    delete ui;
}

QWidget *VideoLinkWheatWidget::getWidgetBackground() const
{
    return ui->WidgetBackground;
}

void VideoLinkWheatWidget::setLineType(int type)
{
    HeadPhoto::showForLinkType(ui->labelHeadPhoto, type);
}

void VideoLinkWheatWidget::setHeadPhoto(const QString &path)
{
    HeadPhoto::show(ui->labelHeadPhoto, path);
}

void VideoLinkWheatWidget::setMute(bool mute)
{
    // The name widget is optional; without one the state is dropped, not kept for later.
    if (m_usernameWidget)
        m_usernameWidget->setMute(mute);
}

void VideoLinkWheatWidget::setMuteVideo(bool mute)
{
    Q_UNUSED(mute)
    setAttribute(Qt::WA_TranslucentBackground);
}
