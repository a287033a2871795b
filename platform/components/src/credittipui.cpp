/*
 * Shows a credit tip that fades in, rests, then fades out while rising. It has two ways of life:
 * showForAnimation makes a top-level window that is centred, played once and deleted, while a tip
 * built from a parent alone is a child widget that waits hidden for showTip and can be played
 * again and again. Both run through animate, and the AtEnd value given at construction decides
 * what happens when it finishes.
 */
#include "credittipui.h"

#include "managerwindow.h"

#include <QFrame>
#include <QGraphicsOpacityEffect>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QMainWindow>
#include <QParallelAnimationGroup>
#include <QPropertyAnimation>
#include <QScreen>
#include <QSequentialAnimationGroup>

namespace {

int g_displayMs = CreditTipUi::kDisplayMs;

// Picks the area to centre on, in global coordinates because the tip is then a window of its own:
// the visible parent, else the visible main window, else the primary screen, with a fixed
// rectangle as the last resort.
QRect areaOf(QWidget *parent)
{
    if (parent && parent->isVisible())
        return QRect(parent->mapToGlobal(QPoint(0, 0)), parent->size());
    if (QMainWindow *main = ManagerWindow::Instance().getMainWindowPtr(); main && main->isVisible())
        return main->frameGeometry();
    if (QScreen *screen = QGuiApplication::primaryScreen())
        return screen->availableGeometry();
    return QRect(0, 0, 800, 600);
}

} // namespace

CreditTipUi::CreditTipUi(QWidget *parent, const QString &title, int creditPoints)
    : CreditTipUi(parent, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::WindowDoesNotAcceptFocus,
                  AtEnd::Delete)
{
    setText(title, creditPoints);
}

CreditTipUi::CreditTipUi(QWidget *parent) : CreditTipUi(parent, Qt::Widget, AtEnd::Hide)
{
    // An explicit hide keeps the tip from appearing together with its parent; only showTip brings
    // it up.
    hide();
}

CreditTipUi::CreditTipUi(QWidget *parent, Qt::WindowFlags flags, AtEnd atEnd)
    : QWidget(parent, flags)
    , m_atEnd(atEnd)
{
    setObjectName(QStringLiteral("CreditTipUi"));
    if (atEnd == AtEnd::Delete)
        setAttribute(Qt::WA_DeleteOnClose);
    setAttribute(Qt::WA_TranslucentBackground);
    setAttribute(Qt::WA_ShowWithoutActivating);
    // Clicks go through the tip to whatever lies beneath it.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setStyleSheet(QStringLiteral("QLabel{background:rgba(0,0,0,170);color:#FFD54F;font-size:20px;font-weight:bold;"
                                 "padding:10px 14px;}"
                                 "QLabel#creditTipTitle{border-top-left-radius:10px;border-bottom-left-radius:10px;"
                                 "color:white;}"
                                 "QLabel#creditTipPoints{border-top-right-radius:10px;"
                                 "border-bottom-right-radius:10px;}"));
    m_title = new QLabel(this);
    m_title->setObjectName(QStringLiteral("creditTipTitle"));
    m_title->setTextFormat(Qt::PlainText);
    m_points = new QLabel(this);
    m_points->setObjectName(QStringLiteral("creditTipPoints"));
    m_points->setTextFormat(Qt::PlainText);
    // The card fades, not the window: every platform draws a widget's opacity.
    auto *card = new QFrame(this);
    m_opacity = new QGraphicsOpacityEffect(card);
    // Starts invisible, so nothing flashes up between show and the first step of the fade.
    m_opacity->setOpacity(0.0);
    card->setGraphicsEffect(m_opacity);
    auto *row = new QHBoxLayout(card);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    // The effect covers the card and its children, so the labels have to live inside the card to
    // fade with it.
    m_title->setParent(card);
    m_points->setParent(card);
    row->addWidget(m_title);
    row->addWidget(m_points);
    auto *outer = new QHBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(card);
    adjustSize();
}

CreditTipUi *CreditTipUi::showForAnimation(QWidget *parent, const QString &title, int creditPoints)
{
    auto *tip = new CreditTipUi(parent, title, creditPoints);
    const QRect area = areaOf(parent);
    // The constructor has already set the text and adjusted the size, so width and height are
    // final here.
    tip->move(area.center() - QPoint(tip->width() / 2, tip->height() / 2));
    tip->show();
    tip->raise();
    // Must come after the move, because animate takes the current position as the start of the
    // rise.
    tip->animate();
    return tip;
}

void CreditTipUi::setText(const QString &title, int creditPoints)
{
    m_title->setText(title);
    m_points->setText(QStringLiteral("+%1学分").arg(creditPoints));
    adjustSize();
}

void CreditTipUi::showTip()
{
    show();
    raise();
    animate();
}

QString CreditTipUi::titleText() const { return m_title->text(); }

QString CreditTipUi::pointsText() const { return m_points->text(); }

int CreditTipUi::displayMs() { return g_displayMs; }

void CreditTipUi::setDisplayMs(int ms) { g_displayMs = ms > 0 ? ms : kDisplayMs; }

void CreditTipUi::animate()
{
    // A tip shown again starts over from where it stands now.
    if (m_animation) {
        // Stopping midway does not emit finished, so the earlier run cannot hide or close the tip
        // under the new one.
        m_animation->stop();
        delete m_animation;
    }
    auto *sequence = new QSequentialAnimationGroup(this);
    m_animation = sequence;
    auto *fadeIn = new QPropertyAnimation(m_opacity, "opacity");
    fadeIn->setDuration(kFadeMs);
    fadeIn->setStartValue(0.0);
    fadeIn->setEndValue(1.0);
    sequence->addAnimation(fadeIn);
    // The display time counts only the rest at full opacity; the tip is on screen for this plus
    // two fades.
    sequence->addPause(g_displayMs);

    auto *leave = new QParallelAnimationGroup;
    auto *fadeOut = new QPropertyAnimation(m_opacity, "opacity");
    fadeOut->setDuration(kFadeMs);
    fadeOut->setStartValue(1.0);
    fadeOut->setEndValue(0.0);
    auto *rise = new QPropertyAnimation(this, "pos");
    rise->setDuration(kFadeMs);
    rise->setStartValue(pos());
    rise->setEndValue(pos() - QPoint(0, kRisePixels));
    leave->addAnimation(fadeOut);
    leave->addAnimation(rise);
    sequence->addAnimation(leave);

    // Taken before the start, since the rise changes pos(). Without the move back, each further
    // showing of a reused tip would begin kRisePixels higher.
    const QPoint restingAt = pos();
    connect(sequence, &QAbstractAnimation::finished, this, [this, restingAt] {
        if (m_atEnd == AtEnd::Delete) {
            // WA_DeleteOnClose turns this into deletion, so the pointer from showForAnimation ends
            // here.
            close();
            return;
        }
        hide();
        move(restingAt);
    });
    sequence->start();
}
