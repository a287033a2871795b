/*
 * Flies chat messages from right to left over part of a window, on a translucent window of its own
 * that lets input through. appendDanmu has readMessage parse the text and queues it in m_pending.
 * Each timer tick makes advance move m_flying, drop messages that have left on the left side and
 * let launchWaiting fill free lanes from the queue, and flightMoved then asks for a repaint. The
 * timer is started only while the layer runs, is not held and has messages, and m_clock is
 * restarted first so that idle time does not count as flight.
 */
#include "danmulive.h"

#include "seethroughwindows.h"

#include "danmusettingspanel.h"
#include "jsonutil.h"

#include <QAbstractButton>
#include <QGuiApplication>
#include <QScreen>
#include <qpa/qplatformnativeinterface.h>
#include <QEvent>
#include <QFontMetrics>
#include <QJsonObject>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>

namespace {

// Free space kept between the end of one message and the start of the next in the same lane.
constexpr int kGapPixels = 40;
constexpr int kFontPixels = 22;
const QColor kDefaultColor(Qt::white);

QFont barrageFont()
{
    QFont font;
    font.setPixelSize(kFontPixels);
    font.setBold(true);
    return font;
}

// Either sign is enough: the message type, or one of three roles compared without regard to case.
bool isLecturer(const QJsonObject &message)
{
    if (JsonUtil::toInt(message.value(QLatin1String("messageType"))) == DanmuLive::LectureMessages)
        return true;
    const QString role = JsonUtil::toText(message.value(QLatin1String("role"))).toLower();
    return role == QLatin1String("teacher") || role == QLatin1String("lecturer")
           || role == QLatin1String("assistant");
}

} // namespace

// Outside the window manager's care: a managed layer gets a frame of the
// manager's own, which takes the clicks the layer lets through and covers the
// question cards and red envelopes shown over the class.
DanmuLive::DanmuLive(const QRect &rect, QWidget *window, QAbstractButton *settingsButton)
    : QWidget(window, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowTransparentForInput
                          | Qt::WindowDoesNotAcceptFocus | Qt::X11BypassWindowManagerHint)
    , m_window(window)
    , m_settingsButton(settingsButton)
    , m_rect(rect)
{
    setObjectName(QStringLiteral("DanmuLive"));
    setAttribute(Qt::WA_TranslucentBackground);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_ShowWithoutActivating);
    setFont(barrageFont());

    m_timer.setInterval(kTickMs);
    connect(&m_timer, &QTimer::timeout, this, &DanmuLive::onTick);
    // Emitting the signal is enough to add a message; from another thread Qt queues the call to
    // this object's thread.
    connect(this, &DanmuLive::sigAppendDanmuData, this, &DanmuLive::appendDanmu);
    // The layer is a top-level window and does not move along with m_window, so the filter calls
    // place() when that one moves or resizes.
    if (m_window)
        m_window->installEventFilter(this);

    m_settings = new DanmuSettingsPanel(m_opacityPercent, m_speed, kMinSpeed, kMaxSpeed, this);
    m_settings->hide();
    connect(m_settings, &DanmuSettingsPanel::opacityChanged, this, &DanmuLive::setOpacityPercent);
    connect(m_settings, &DanmuSettingsPanel::speedChanged, this, &DanmuLive::setSpeed);
    if (m_settingsButton) {
        connect(m_settingsButton, &QAbstractButton::clicked, this, [this] {
            // A checkable button has already switched when clicked arrives, so its state tells
            // what is wanted. A plain button has no state, and the panel's own visibility is
            // toggled instead.
            const bool open = m_settingsButton->isCheckable() ? m_settingsButton->isChecked() : !m_settings->isVisible();
            if (open)
                m_settings->showAbove(QRect(m_settingsButton->mapToGlobal(QPoint(0, 0)), m_settingsButton->size()));
            else
                m_settings->hide();
        });
    }
    place();
}

DanmuLive::~DanmuLive()
{
    // The panel goes away with this object, so a checkable button must not stay down as if it were
    // still open.
    if (m_settingsButton && m_settingsButton->isCheckable())
        m_settingsButton->setChecked(false);
}

bool DanmuLive::layerShowsThrough(const QWidget *window)
{
    // On X the layer's see-through parts need a compositing manager: without
    // one they are drawn black over the whole class.
    return SeeThroughWindows::compositing(window);
}

// Without show, or without a compositing manager, the layer still counts as running: messages are
// taken and moved, only nothing is shown here.
void DanmuLive::start(bool show)
{
    m_running = true;
    place();
    if (show && layerShowsThrough(m_window)) {
        QWidget::show();
        raise();
    }
    // After stop(false) the messages are still at their old places and fly on from there; the time
    // in between must not move them.
    m_clock.restart();
    if (!m_held && (!m_pending.isEmpty() || !m_flying.isEmpty()))
        m_timer.start();
}

void DanmuLive::stop(bool clear)
{
    m_running = false;
    m_timer.stop();
    if (clear) {
        m_pending.clear();
        m_flying.clear();
        flightMoved();
    }
    m_settings->hide();
    hide();
}

// Holding freezes the messages where they are. New ones still queue up in m_pending, and the
// release starts the timer for them too.
void DanmuLive::setFlightHeld(bool held)
{
    m_held = held;
    if (held) {
        m_timer.stop();
        return;
    }
    m_clock.restart();
    if (m_running && (!m_pending.isEmpty() || !m_flying.isEmpty()))
        m_timer.start();
}

void DanmuLive::setForbiddenStatus(bool forbidden)
{
    m_forbidden = forbidden;
    update();
}

// The choice applies to waiting messages here and to new ones in appendDanmu; those already flying
// finish their way.
void DanmuLive::setShowMessage(MessageType type)
{
    m_showMessage = type;
    if (type == LectureMessages) {
        QQueue<Message> kept;
        for (const Message &message : qAsConst(m_pending)) {
            if (message.lecture)
                kept.enqueue(message);
        }
        m_pending = kept;
    }
}

void DanmuLive::setLayoutMapped()
{
    setAttribute(Qt::WA_Mapped);
    place();
}

void DanmuLive::setOpacityPercent(int percent)
{
    m_opacityPercent = qBound(20, percent, 100);
    update();
}

// All messages share this one speed, read anew at each step, so a change in mid-flight keeps the
// gaps within a lane.
void DanmuLive::setSpeed(int pixelsPerSecond)
{
    m_speed = qBound(int(kMinSpeed), pixelsPerSecond, int(kMaxSpeed));
}

QStringList DanmuLive::flyingTexts() const
{
    QStringList texts;
    for (const Flying &flying : m_flying)
        texts.append(flying.text);
    return texts;
}

// Takes either a JSON object or plain text; what does not parse as an object is shown as it is, in
// the default colour. Returns false when only white space is left, and the caller then drops the
// message.
bool DanmuLive::readMessage(const QString &data, Message &message)
{
    QString text = data;
    message.color = kDefaultColor;
    QJsonObject object;
    if (JsonUtil::parseObject(data.toUtf8(), object)) {
        const QLatin1String contentKey(object.contains(QLatin1String("content")) ? "content" : "text");
        text = JsonUtil::toText(object.value(contentKey));
        // A colour that QColor cannot read leaves the default in place.
        const QColor color(JsonUtil::toText(object.value(QLatin1String("colorFont")).toObject().value(QLatin1String("color"))));
        if (color.isValid())
            message.color = color;
        message.lecture = isLecturer(object);
    }
    // One line, bounded: what the chat page hands on is outside text.
    text = text.simplified();
    // The mark of the cut comes on top of the limit, so a shortened text has kMaxChars + 1
    // characters.
    if (text.size() > kMaxChars)
        text = text.left(kMaxChars) + QStringLiteral("…");
    message.text = text;
    return !text.isEmpty();
}

void DanmuLive::appendDanmu(const QString &data)
{
    Message message;
    if (!readMessage(data, message))
        return;
    if (m_showMessage == LectureMessages && !message.lecture)
        return;
    // A flood drops its oldest waiting messages, never the memory.
    while (m_pending.size() >= kMaxPending)
        m_pending.dequeue();
    m_pending.enqueue(message);
    // The timer stops itself once nothing flies or waits, so a new message has to wake it. While
    // it is active the clock is left alone, or the time since the last tick would be lost to the
    // messages in flight.
    if (m_running && !m_held && !m_timer.isActive()) {
        m_clock.restart();
        m_timer.start();
    }
}

void DanmuLive::onTick()
{
    const qint64 elapsed = m_clock.restart();
    // The step is capped at 200 ms: after a stall of three seconds the messages move by a fifth of
    // a second's flight instead of jumping.
    advance(int(qBound<qint64>(0, elapsed, 200)));
}

// Moving comes first, because it can free a lane that launchWaiting fills in the same step.
// Whether the timer may stop is asked only after launching, when both lists are up to date.
void DanmuLive::advance(int ms)
{
    const double distance = double(m_speed) * ms / 1000.0;
    for (Flying &flying : m_flying)
        flying.x -= distance;
    m_flying.erase(std::remove_if(m_flying.begin(), m_flying.end(),
                                  [](const Flying &flying) { return flying.x + flying.width < 0; }),
                   m_flying.end());
    launchWaiting();
    if (m_flying.isEmpty() && m_pending.isEmpty())
        m_timer.stop();
    flightMoved();
}

void DanmuLive::flightMoved()
{
    update();
}

int DanmuLive::laneCount() const
{
    // The upper part of the picture: the teacher's face stays free.
    return qMax(1, int(m_rect.height() * 0.6) / kLaneHeight);
}

// Gives each waiting message, oldest first, the topmost free lane and returns when no lane is
// free. A message just launched sits at the right edge and blocks its lane, so one call starts at
// most one message per lane.
void DanmuLive::launchWaiting()
{
    const QFontMetrics metrics(font());
    const int lanes = laneCount();
    while (!m_pending.isEmpty()) {
        int freeLane = -1;
        for (int lane = 0; lane < lanes && freeLane < 0; ++lane) {
            bool clear = true;
            for (const Flying &flying : qAsConst(m_flying)) {
                // In a picture 800 wide, a message 150 wide at x = 620 ends at 770, and with the
                // gap at 810, so its lane is taken; at x = 600 the sum is 790 and the lane is
                // free.
                if (flying.lane == lane && flying.x + flying.width + kGapPixels > m_rect.width())
                    clear = false;
            }
            if (clear)
                freeLane = lane;
        }
        if (freeLane < 0)
            return;
        const Message message = m_pending.dequeue();
        Flying flying;
        flying.text = message.text;
        flying.color = message.color;
        flying.lane = freeLane;
        flying.width = metrics.horizontalAdvance(message.text);
        flying.x = m_rect.width();
        m_flying.append(flying);
    }
}

void DanmuLive::place()
{
    if (!m_window)
        return;
    // m_rect is relative to m_window, while a top-level window is placed in global coordinates.
    setGeometry(QRect(m_window->mapToGlobal(m_rect.topLeft()), m_rect.size()));
}

bool DanmuLive::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_window && (event->type() == QEvent::Move || event->type() == QEvent::Resize))
        place();
    return QWidget::eventFilter(watched, event);
}

// The position is the text's baseline, not its top. The dark outline is drawn first, so the fill
// covers its inner half and leaves a rim of about 1.5 pixels that keeps light text readable on a
// light picture.
void DanmuLive::paintText(QPainter &painter, const QPointF &baseline, const QString &text, const QColor &color) const
{
    QPainterPath path;
    path.addText(baseline, font(), text);
    painter.strokePath(path, QPen(QColor(0, 0, 0, 160), 3));
    painter.fillPath(path, color);
}

void DanmuLive::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setOpacity(m_opacityPercent / 100.0);
    const QFontMetrics metrics(font());
    for (const Flying &flying : qAsConst(m_flying))
        paintText(painter, QPointF(flying.x, flying.lane * kLaneHeight + metrics.ascent() + kTextTop), flying.text,
                  flying.color);
    if (m_forbidden) {
        // The notice does not follow the opacity chosen for the messages.
        painter.setOpacity(1.0);
        painter.setPen(QColor(255, 255, 255, 200));
        painter.drawText(rect().adjusted(0, 0, -12, -12), Qt::AlignRight | Qt::AlignBottom, QStringLiteral("禁言中"));
    }
}
