#include "secondscreenframe.h"

#include "configuremanager.h"
#include "customslider.h"
#include "frametitle.h"
#include "modalbox.h"
#include "videoenginemanager.h"
#include "vlcplayer.h"

#include <QAbstractButton>
#include <QFile>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QPropertyAnimation>
#include <QPushButton>
#include <QWidgetAction>

namespace SecondScreenFrame {

int titleButtonIndex(FrameTitle *title)
{
    const int index = title->contentLayout()->indexOf(title->contentWidget()->findChild<QWidget *>(
        QStringLiteral("btn_changeTheme"), Qt::FindDirectChildrenOnly));
    return index < 0 ? title->contentLayout()->count() : index;
}

QWidget *makeVideoArea(QWidget *parent, QWidget **renderSurface)
{
    auto *video = new QWidget(parent);
    video->setObjectName(QStringLiteral("Video"));
    video->setMouseTracking(true);
    auto *videoLayout = new QHBoxLayout(video);
    videoLayout->setContentsMargins(0, 0, 0, 0);
    auto *render = new QWidget(video);
    render->setObjectName(QStringLiteral("RenderSurface"));
    render->setAttribute(Qt::WA_NativeWindow);
    render->setAttribute(Qt::WA_DontCreateNativeAncestors);
    render->setMouseTracking(true);
    videoLayout->addWidget(render);
    *renderSurface = render;
    return video;
}

ScreenShotBtn *makeScreenShotBtn(QWidget *renderSurface, int mode, ScreenShotBtn::Callback callback,
                                 QWidget *parent)
{
    return new ScreenShotBtn(
        []() -> qint64 {
            VLCPlayer *vlc = VideoEngineManager::getInstance()->getVlcPlayer();
            return vlc ? vlc->GetPlayTime() : 0;
        },
        renderSurface, mode, std::move(callback), parent);
}

void slideInControl(QWidget *bar, QWidget *video, QPropertyAnimation *animation, int slideMs)
{
    bar->show();
    bar->raise();
    const int height = video->height();
    bar->setFixedWidth(video->width());
    animation->stop();
    animation->setDuration(slideMs);
    animation->setStartValue(QPoint(0, height));
    animation->setEndValue(QPoint(0, height - bar->height()));
    animation->start();
}

void toggleFullScreen(QWidget *video, QGridLayout *grid, int row, int column, QAbstractButton *fullScreen)
{
    if (video->isFullScreen()) {
        // Back into the window: no longer full screen, then a plain child again.
        video->setWindowState(video->windowState() & ~Qt::WindowFullScreen);
        video->setWindowFlags(Qt::Widget | Qt::FramelessWindowHint);
        grid->addWidget(video, row, column);
        video->show();
        fullScreen->setChecked(false);
    } else {
        video->setWindowFlags(Qt::Window);
        video->showFullScreen();
        fullScreen->setChecked(true);
    }
}

void tellCannotPlay(QWidget *parent, const QString &text)
{
    QMessageBox box(QMessageBox::Information, QStringLiteral("提示"), text, QMessageBox::NoButton, parent);
    box.addButton(QStringLiteral("确定"), QMessageBox::AcceptRole)->setObjectName(QStringLiteral("pushButtonConfirm"));
    ModalBox::exec(&box);
}

void applyStyleSheet(QWidget *window, const QString &path)
{
    QFile style(path);
    if (style.open(QIODevice::ReadOnly))
        window->setStyleSheet(QString::fromUtf8(style.readAll()));
}

BarEnd addBarEnd(QWidget *row, QHBoxLayout *rowLayout)
{
    BarEnd end;
    end.voiceLabel = new QLabel(row);
    end.voiceLabel->setObjectName(QStringLiteral("VoiceLabel"));
    rowLayout->addWidget(end.voiceLabel);
    end.voiceSlider = new CustomSlider(Qt::Horizontal, row);
    end.voiceSlider->setObjectName(QStringLiteral("VoiceSlider"));
    end.voiceSlider->setRange(0, 99);
    end.voiceSlider->setSingleStep(1);
    end.voiceSlider->setValue(ConfigureManager::Instance().getPlayerSpeakerVolume());
    rowLayout->addWidget(end.voiceSlider);
    rowLayout->addSpacing(29);
    end.fullScreen = new QPushButton(row);
    end.fullScreen->setObjectName(QStringLiteral("FullScreen"));
    end.fullScreen->setCheckable(true);
    rowLayout->addWidget(end.fullScreen);
    return end;
}

void toggleMenuAbove(QMenu *menu, QWidget *bar, QWidget *button, const QPoint &offset)
{
    if (menu->isVisible()) {
        menu->close();
        return;
    }
    const QPoint at = bar->mapToGlobal(button->mapTo(bar, QPoint(0, 0)));
    menu->popup(at - QPoint(0, menu->sizeHint().height()) + offset);
}

QLabel *entryLabel(QAction *action)
{
    auto *widgetAction = qobject_cast<QWidgetAction *>(action);
    return widgetAction ? qobject_cast<QLabel *>(widgetAction->defaultWidget()) : nullptr;
}

} // namespace SecondScreenFrame
