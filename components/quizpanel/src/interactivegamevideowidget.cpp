/*
 * Reuses the link-mic cell's form for a player's video, with a head photo shown or hidden by link
 * type. The name widget is separate and only referenced here; setMute goes to it.
 */
#include "interactivegamevideowidget.h"

#include "ui_videolinkwheatwidget.h"

#include "headphoto.h"
#include "interactivegmaeusernamewidget.h"

InteractiveGameVideoWidget::InteractiveGameVideoWidget(QWidget *parent)
    : QWidget(parent), ui(std::make_unique<Ui::VideoLinkWheatWidget>())
{
    ui->setupUi(this);
}

// Defaulted here rather than in the class, because unique_ptr needs the complete form type to
// delete it.
InteractiveGameVideoWidget::~InteractiveGameVideoWidget() = default;

QWidget *InteractiveGameVideoWidget::getWidgetBackground() const
{
    return ui->WidgetBackground;
}

void InteractiveGameVideoWidget::setLineType(int type)
{
    HeadPhoto::showForLinkType(ui->labelHeadPhoto, type);
}

void InteractiveGameVideoWidget::setHeadPhoto(const QString &path)
{
    HeadPhoto::show(ui->labelHeadPhoto, path);
}

// Passing null detaches the name widget without deleting it, after which setMute does nothing.
void InteractiveGameVideoWidget::setUsernameWidget(InteractiveGmaeUserNameWidget *widget)
{
    m_usernameWidget = widget;
    if (!widget)
        return;
    const QPoint target(pos().x(), pos().y() + height() - widget->height());
    widget->move(mapToGlobal(target));
    widget->show();
}

void InteractiveGameVideoWidget::setMute(bool mute)
{
    if (m_usernameWidget)
        m_usernameWidget->setMute(mute);
}

void InteractiveGameVideoWidget::setMuteVideo(bool mute)
{
    Q_UNUSED(mute)
    setAttribute(Qt::WA_TranslucentBackground);
}
