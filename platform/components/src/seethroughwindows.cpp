#include "seethroughwindows.h"

#include <QApplication>
#include <QBitmap>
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

// Set on a window that shapes itself.
const char kShapesItself[] = "seeThroughShapesItself";

bool isSeeThroughWindow(const QWidget *widget)
{
    return widget && widget->isWindow() && widget->testAttribute(Qt::WA_TranslucentBackground)
           && !widget->property(kShapesItself).toBool();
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

void SeeThroughWindows::leaveAlone(QWidget *window)
{
    if (window)
        window->setProperty(kShapesItself, true);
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
    QWidget *window = widget->isWindow() ? widget : widget->window();
    if (!isSeeThroughWindow(window) || (m_measuring && m_measuring == window) || compositing(window))
        return false;
    if (widget == window && type == QEvent::Paint) {
        QPainter painter(window);
        painter.fillRect(window->rect(), QColor::fromRgba(kOpaquePlate));
    }
    // The overlay's cut follows where its children are at once, and what it
    // draws (a coin appears, an envelope opens) soon after.
    if (isOverlay(window))
        scheduleCut(window, type == QEvent::Paint ? kRepaintCutMs : 0);
    return false;
}

void SeeThroughWindows::scheduleCut(QWidget *overlay, int delayMs)
{
    QTimer *timer = m_cutTimers.value(overlay);
    if (!timer) {
        // Not the overlay's child: adding one is an event of the overlay's.
        timer = new QTimer(this);
        timer->setObjectName(QStringLiteral("seeThroughCutTimer"));
        timer->setSingleShot(true);
        const QPointer<QWidget> guarded = overlay;
        connect(timer, &QTimer::timeout, this, [this, guarded] {
            if (guarded)
                cutToContent(guarded);
        });
        connect(overlay, &QObject::destroyed, this, [this, overlay] { delete m_cutTimers.take(overlay); });
        m_cutTimers.insert(overlay, timer);
    }
    if (!timer->isActive() || delayMs < timer->remainingTime())
        timer->start(delayMs);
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

// Where the drawn picture is all but opaque: what the window paints itself.
// Its see-through darkening stays out, as it would show black here.
QRegion opaqueRegion(const QImage &drawn)
{
    constexpr int kOpaqueAlpha = 230;
    // A bitmap's set pixels (colour 1) make the region, in one pass.
    QImage bits(drawn.size(), QImage::Format_MonoLSB);
    bits.setColorCount(2);
    bits.setColor(0, qRgb(255, 255, 255));
    bits.setColor(1, qRgb(0, 0, 0));
    bits.fill(0);
    for (int y = 0; y < drawn.height(); ++y) {
        const QRgb *line = reinterpret_cast<const QRgb *>(drawn.constScanLine(y));
        uchar *out = bits.scanLine(y);
        for (int x = 0; x < drawn.width(); ++x) {
            if (qAlpha(line[x]) >= kOpaqueAlpha)
                out[x >> 3] |= uchar(1u << (x & 7));
        }
    }
    return QRegion(QBitmap::fromImage(bits));
}

} // namespace

void SeeThroughWindows::cutToContent(QWidget *overlay)
{
    if (!overlay->isVisible() || compositing(overlay))
        return;
    QRegion region;
    addChildren(overlay, overlay, &region);
    // Drawn off screen, without its plate and its cut, to find what it paints opaque.
    QImage drawn(overlay->size(), QImage::Format_ARGB32_Premultiplied);
    drawn.fill(Qt::transparent);
    m_measuring = overlay;
    overlay->render(&drawn, QPoint(), QRegion(), QWidget::DrawChildren | QWidget::IgnoreMask);
    m_measuring = nullptr;
    region += opaqueRegion(drawn);
    // An empty mask would mean none at all: a single point keeps the overlay out of the way.
    if (region.isEmpty())
        region = QRegion(0, 0, 1, 1);
    if (overlay->mask() != region)
        overlay->setMask(region);
}
