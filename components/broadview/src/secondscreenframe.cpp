#include "secondscreenframe.h"

#include "credittipui.h"
#include "frametitle.h"
#include "safetylock.h"

#include <QDialog>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QPropertyAnimation>
#include <QPushButton>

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

void SecondScreenFrame::insertTitleButton(FrameTitle *title, QWidget *button, int spacingPx, QWidget *before)
{
    QHBoxLayout *row = title->contentLayout();
    if (!before)
        before = title->contentWidget()->findChild<QWidget *>(QStringLiteral("btn_changeTheme"), Qt::FindDirectChildrenOnly);
    const int at = before ? row->indexOf(before) : -1;
    const int index = at < 0 ? row->count() : at;
    row->insertWidget(index, button, 2);
    if (spacingPx > 0)
        row->insertSpacing(index + 1, spacingPx);
}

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
    m_bar->show();
    m_bar->raise();
    m_barShown = true;
    const int height = m_video->height();
    m_bar->setFixedWidth(m_video->width());
    m_animation->stop();
    m_animation->setDuration(m_slideMs);
    m_animation->setStartValue(QPoint(0, height));
    m_animation->setEndValue(QPoint(0, height - m_bar->height()));
    m_animation->start();
}

void SecondScreenFrame::hideBar()
{
    m_bar->hide();
    m_barShown = false;
}

void SecondScreenFrame::placeBar()
{
    m_bar->setFixedWidth(m_video->width());
    m_bar->move(0, m_video->height() - kBarRestPx);
}

bool SecondScreenFrame::mayOperate()
{
    return SafetyLock::canBeOperated(true);
}

bool SecondScreenFrame::toggleFullScreen()
{
    if (!mayOperate()) {
        // The button checked itself on the click: it shows the video's state again.
        m_fullScreen->setChecked(m_video->isFullScreen());
        return false;
    }
    if (m_video->isFullScreen()) {
        // Back into the window: no longer full screen, then a plain child again.
        m_video->setWindowState(m_video->windowState() & ~Qt::WindowFullScreen);
        m_video->setWindowFlags(Qt::Widget | Qt::FramelessWindowHint);
        m_grid->addWidget(m_video, m_cell.row, m_cell.column);
        m_video->show();
        m_fullScreen->setChecked(false);
    } else {
        m_video->setWindowFlags(Qt::Window);
        m_video->showFullScreen();
        m_fullScreen->setChecked(true);
    }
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
    if (!m_creditTip)
        m_creditTip = new CreditTipUi(m_window);
    m_creditTip->setText(title, points);
    m_creditTip->move(m_window->x(), m_window->height() - kCreditTipRisePx);
    m_creditTip->showTip();
}
