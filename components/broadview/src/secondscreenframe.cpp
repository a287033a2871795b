/*
 * Gives the second-screen windows their shared parts and behaviour around a video. The static
 * functions build or act on widgets passed to them, while an instance remembers one window's
 * video, bar, grid cell and full-screen button. Pointer positions go to pointerAt, which slides
 * the bar in or hides it and records the result in m_barShown. Switching full screen, minimising
 * and maximising first ask mayOperate, and return false without changing the window when it
 * refuses.
 */
#include "secondscreenframe.h"

#include "configuremanager.h"
#include "credittipui.h"
#include "customslider.h"
#include "frametitle.h"
#include "modalbox.h"
#include "safetylock.h"
#include "screenshotbtn.h"
#include "videoenginemanager.h"
#include "vlcplayer.h"

#include <QAbstractButton>
#include <QDialog>
#include <QFile>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QPropertyAnimation>
#include <QPushButton>
#include <QWidgetAction>

// The window owns this object, and this object owns the animation. The animation drives the bar's
// "pos" property, so the bar must not sit in a layout that would place it as well.
SecondScreenFrame::SecondScreenFrame(QDialog *window, QGridLayout *grid, QWidget *video, QWidget *bar,
                                     QPushButton *fullScreen, int slideMs, Cell cell)
    : QObject(window)
    , m_window(window)
    , m_grid(grid)
    , m_video(video)
    , m_bar(bar)
    , m_fullScreen(fullScreen)
    , m_animation(new QPropertyAnimation(bar, "pos", this))
    , m_cell(cell)
    , m_slideMs(slideMs)
{
}

SecondScreenFrame::~SecondScreenFrame() = default;

void SecondScreenFrame::prepareTitleBar(FrameTitle *title)
{
    // The window is placed by its host, not dragged by its title.
    title->setDrag(false);
    title->maximizeButton()->hide();
}

int SecondScreenFrame::titleButtonIndex(FrameTitle *title)
{
    const int index = title->contentLayout()->indexOf(title->contentWidget()->findChild<QWidget *>(
        QStringLiteral("btn_changeTheme"), Qt::FindDirectChildrenOnly));
    // A negative index means the skin button is not in the row; the count then appends at the end.
    return index < 0 ? title->contentLayout()->count() : index;
}

// A missing "before", or one that is not in this row, falls back to the usual place at the skin
// button.
void SecondScreenFrame::insertTitleButton(FrameTitle *title, QWidget *button, int spacingPx, QWidget *before)
{
    QHBoxLayout *row = title->contentLayout();
    const int at = before ? row->indexOf(before) : -1;
    const int index = at < 0 ? titleButtonIndex(title) : at;
    row->insertWidget(index, button, 2);
    // The gap goes right after the button: with "before" at index 3, the button takes 3, the gap
    // 4, and "before" moves to 5.
    if (spacingPx > 0)
        row->insertSpacing(index + 1, spacingPx);
}

QWidget *SecondScreenFrame::makeVideoArea(QWidget *parent, QWidget **renderSurface)
{
    auto *video = new QWidget(parent);
    video->setObjectName(QStringLiteral("Video"));
    video->setMouseTracking(true);
    auto *videoLayout = new QHBoxLayout(video);
    videoLayout->setContentsMargins(0, 0, 0, 0);
    auto *render = new QWidget(video);
    render->setObjectName(QStringLiteral("RenderSurface"));
    render->setAttribute(Qt::WA_NativeWindow);
    // Without this, Qt would turn the ancestors of the native render surface into native windows
    // too.
    render->setAttribute(Qt::WA_DontCreateNativeAncestors);
    // The surface covers the whole video area, so it needs tracking of its own for moves without a
    // pressed button to be noticed.
    render->setMouseTracking(true);
    videoLayout->addWidget(render);
    *renderSurface = render;
    return video;
}

// With a player given, its pointer is kept in the time source and must stay valid as long as the
// button can ask for the time. Without one, the engine's player is looked up at each request, so
// it may be replaced or made later; the time is 0 while there is none.
ScreenShotBtn *SecondScreenFrame::makeScreenShotBtn(QWidget *renderSurface, int mode, ShotCallback callback,
                                                    QWidget *parent, VLCPlayer *player)
{
    ScreenShotBtn::PlayTimeSource playTime;
    if (player)
        playTime = [player]() -> qint64 { return player->GetPlayTime(); };
    else
        playTime = []() -> qint64 {
            VLCPlayer *vlc = VideoEngineManager::getInstance()->getVlcPlayer();
            return vlc ? vlc->GetPlayTime() : 0;
        };
    return new ScreenShotBtn(std::move(playTime), renderSurface, mode, std::move(callback), parent);
}

// A file that cannot be opened leaves the window's present style sheet in place.
void SecondScreenFrame::applyStyleSheet(QWidget *window, const QString &path)
{
    QFile style(path);
    if (style.open(QIODevice::ReadOnly))
        window->setStyleSheet(QString::fromUtf8(style.readAll()));
}

void SecondScreenFrame::tellCannotPlay(QWidget *parent, const QString &text)
{
    QMessageBox box(QMessageBox::Information, QStringLiteral("提示"), text, QMessageBox::NoButton, parent);
    box.addButton(QStringLiteral("确定"), QMessageBox::AcceptRole)->setObjectName(QStringLiteral("pushButtonConfirm"));
    ModalBox::exec(&box);
}

void SecondScreenFrame::slideInControl(QWidget *bar, QWidget *video, QPropertyAnimation *animation, int slideMs)
{
    bar->show();
    bar->raise();
    const int height = video->height();
    bar->setFixedWidth(video->width());
    // Stopped first so that a slide still under way restarts from the bottom edge with the new
    // values.
    animation->stop();
    animation->setDuration(slideMs);
    animation->setStartValue(QPoint(0, height));
    // With a video 600 high and a bar 80 high, the bar moves from y 600 to y 520, where its lower
    // edge meets the video's.
    animation->setEndValue(QPoint(0, height - bar->height()));
    animation->start();
}

void SecondScreenFrame::toggleFullScreen(QWidget *video, QGridLayout *grid, int row, int column,
                                         QAbstractButton *fullScreen)
{
    if (video->isFullScreen()) {
        // Back into the window: no longer full screen, then a plain child again.
        video->setWindowState(video->windowState() & ~Qt::WindowFullScreen);
        // Changing the flags hides the widget, which is why it is shown again once it is back in
        // the grid.
        video->setWindowFlags(Qt::Widget | Qt::FramelessWindowHint);
        grid->addWidget(video, row, column);
        video->show();
        fullScreen->setChecked(false);
    } else {
        // As a child the video could fill no more than its parent; the window flag makes it a
        // top-level window that can cover the screen.
        video->setWindowFlags(Qt::Window);
        video->showFullScreen();
        fullScreen->setChecked(true);
    }
}

SecondScreenFrame::BarEnd SecondScreenFrame::addBarEnd(QWidget *row, QHBoxLayout *rowLayout)
{
    BarEnd end;
    end.voiceLabel = new QLabel(row);
    end.voiceLabel->setObjectName(QStringLiteral("VoiceLabel"));
    rowLayout->addWidget(end.voiceLabel);
    end.voiceSlider = new CustomSlider(Qt::Horizontal, row);
    end.voiceSlider->setObjectName(QStringLiteral("VoiceSlider"));
    end.voiceSlider->setRange(0, 99);
    end.voiceSlider->setSingleStep(1);
    // Set after the range, which clamps it: a stored volume of 120 would show as 99.
    end.voiceSlider->setValue(ConfigureManager::Instance().getPlayerSpeakerVolume());
    rowLayout->addWidget(end.voiceSlider);
    rowLayout->addSpacing(29);
    end.fullScreen = new QPushButton(row);
    end.fullScreen->setObjectName(QStringLiteral("FullScreen"));
    end.fullScreen->setCheckable(true);
    rowLayout->addWidget(end.fullScreen);
    return end;
}

void SecondScreenFrame::toggleMenuAbove(QMenu *menu, QWidget *bar, QWidget *button, const QPoint &offset)
{
    if (menu->isVisible()) {
        menu->close();
        return;
    }
    const QPoint at = bar->mapToGlobal(button->mapTo(bar, QPoint(0, 0)));
    // The size hint is used because a menu not yet shown has no final height. A button top at y
    // 900, a menu 150 high and an offset of -10 put the menu's top at y 740.
    menu->popup(at - QPoint(0, menu->sizeHint().height()) + offset);
}

QLabel *SecondScreenFrame::entryLabel(QAction *action)
{
    auto *widgetAction = qobject_cast<QWidgetAction *>(action);
    return widgetAction ? qobject_cast<QLabel *>(widgetAction->defaultWidget()) : nullptr;
}

// Acts just when the pointer crosses the edge of the bar zone: repeated moves inside it do not
// restart the slide, and a pointer exactly on the edge changes nothing.
void SecondScreenFrame::pointerAt(int y)
{
    const int edge = m_video->height() - kBarZonePx;
    if (y > edge && !m_barShown)
        showBar();
    else if (y < edge && m_barShown)
        hideBar();
}

void SecondScreenFrame::showBar()
{
    m_barShown = true;
    slideInControl(m_bar, m_video, m_animation, m_slideMs);
}

// Hides the bar at once, without a slide; the flag must follow so that pointerAt can show it
// again.
void SecondScreenFrame::hideBar()
{
    m_bar->hide();
    m_barShown = false;
}

// Sets width and position directly, without animation, from the video's current size; a later
// resize needs another call.
void SecondScreenFrame::placeBar()
{
    m_bar->setFixedWidth(m_video->width());
    m_bar->move(0, m_video->height() - kBarRestPx);
}

bool SecondScreenFrame::mayOperate()
{
    return SafetyLock::canBeOperated(true);
}

// Returns whether the video was switched. The static overload does the work with the grid cell
// remembered here, so the video returns to the place it left.
bool SecondScreenFrame::toggleFullScreen()
{
    if (!mayOperate()) {
        // The button checked itself on the click: it shows the video's state again.
        m_fullScreen->setChecked(m_video->isFullScreen());
        return false;
    }
    toggleFullScreen(m_video, m_grid, m_cell.row, m_cell.column, m_fullScreen);
    return true;
}

bool SecondScreenFrame::minimise()
{
    if (!mayOperate())
        return false;
    m_window->showMinimized();
    return true;
}

bool SecondScreenFrame::toggleMaximised()
{
    if (!mayOperate())
        return false;
    if (m_window->isMaximized())
        m_window->showNormal();
    else
        m_window->showMaximized();
    m_bar->hide();
    return true;
}

CreditTipUi *SecondScreenFrame::creditTip() const
{
    return m_creditTip;
}

void SecondScreenFrame::showCredit(const QString &title, int points)
{
    // Made on the first credit and reused afterwards, with the window as its parent.
    if (!m_creditTip)
        m_creditTip = new CreditTipUi(m_window);
    m_creditTip->setText(title, points);
    m_creditTip->move(m_window->x(), m_window->height() - kCreditTipRisePx);
    m_creditTip->showTip();
}
