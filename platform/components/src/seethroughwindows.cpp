#include "seethroughwindows.h"

#include <QApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QPainter>
#include <QPointer>
#include <QRegion>
#include <QScreen>
#include <QTimer>
#include <QWidget>
#include <qpa/qplatformnativeinterface.h>

namespace {

int &compositingAnswer()
{
    static int answer = -1;
    return answer;
}

bool isSeeThroughWindow(const QWidget *widget)
{
    return widget && widget->isWindow() && widget->testAttribute(Qt::WA_TranslucentBackground);
}

// An overlay: a see-through window that covers half its screen or more.
bool isOverlay(const QWidget *window)
{
    const QScreen *screen = window->screen() ? window->screen() : QGuiApplication::primaryScreen();
    if (!screen)
        return false;
    const QSize area = screen->geometry().size();
    return qint64(window->width()) * window->height() * 2 >= qint64(area.width()) * area.height();
}

} // namespace

SeeThroughWindows::SeeThroughWindows(QObject *parent) : QObject(parent) {}

bool SeeThroughWindows::compositing(const QWidget *window)
{
    if (compositingAnswer() >= 0)
        return compositingAnswer() == 1;
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        return true;
    QScreen *screen = window && window->screen() ? window->screen() : QGuiApplication::primaryScreen();
    return QGuiApplication::platformNativeInterface()->nativeResourceForScreen("compositingenabled", screen) != nullptr;
}

void SeeThroughWindows::setCompositingForTest(int answer)
{
    compositingAnswer() = answer;
}

void SeeThroughWindows::install()
{
    static QPointer<SeeThroughWindows> installed;
    if (installed || !qApp)
        return;
    installed = new SeeThroughWindows(qApp);
    qApp->installEventFilter(installed);
}

bool SeeThroughWindows::eventFilter(QObject *watched, QEvent *event)
{
    const QEvent::Type type = event->type();
    if (type != QEvent::Paint && type != QEvent::Show && type != QEvent::ChildAdded && type != QEvent::ChildRemoved
        && type != QEvent::Move && type != QEvent::Resize && type != QEvent::Hide)
        return false;
    auto *widget = qobject_cast<QWidget *>(watched);
    if (!widget)
        return false;
    // A child of an overlay moved, showed or hid: the overlay's cut follows it.
    QWidget *window = widget->isWindow() ? widget : widget->window();
    if (!isSeeThroughWindow(window) || compositing(window))
        return false;
    if (widget == window && type == QEvent::Paint) {
        QPainter painter(window);
        painter.fillRect(window->rect(), QColor::fromRgba(kOpaquePlate));
    }
    if (isOverlay(window) && (widget != window || type != QEvent::Paint || window->mask().isEmpty())) {
        const QPointer<QWidget> guarded = window;
        QTimer::singleShot(0, this, [this, guarded] {
            if (guarded)
                cutToChildren(guarded);
        });
    }
    return false;
}

namespace {

// What the window's visible children cover, in its coordinates; a child that
// covers nearly all of it is a see-through layer, and its own children count.
void addChildren(const QWidget *window, const QWidget *parent, QRegion *region)
{
    const qint64 windowArea = qint64(window->width()) * window->height();
    for (QObject *object : parent->children()) {
        auto *child = qobject_cast<QWidget *>(object);
        if (!child || child->isWindow() || !child->isVisible())
            continue;
        const QRect rect(child->mapTo(window, QPoint(0, 0)), child->size());
        if (qint64(rect.width()) * rect.height() * 10 >= windowArea * 9)
            addChildren(window, child, region);
        else
            *region += rect;
    }
}

} // namespace

void SeeThroughWindows::cutToChildren(QWidget *window)
{
    QRegion region;
    addChildren(window, window, &region);
    // An empty mask would mean none at all: a single point keeps the overlay out of the way.
    if (region.isEmpty())
        region = QRegion(0, 0, 1, 1);
    if (window->mask() != region)
        window->setMask(region);
}
