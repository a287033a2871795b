/*
 * Covers the screen with a darkened layer showing a red envelope, its caption and an open button.
 * Showing the widget resets and starts two timers, one for the animation and one for the
 * countdown, and hiding stops both. Animation ticks change m_tiltAngle and m_scale, which
 * paintEvent then applies. The widget closes when the countdown runs out or when a press on the
 * open button sends the draw request.
 */
#include "redenvelopewidget.h"

#include "ui_redenvelopewidget.h"

#include "httputil.h"
#include "interactionmanager.h"
#include "popuptiming.h"
#include "popupwindow.h"
#include "quizpanellogging.h"
#include "appproperties.h"
#include "rtcmanager.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QMouseEvent>
#include <QPainter>

namespace {

constexpr double kOpenButtonShrink = 0.9;
constexpr int kOpenButtonBelowCentre = 180;
constexpr double kPulseFactor = 1.2;
constexpr double kTiltDegrees = 20;
constexpr int kPulseCycleSteps = 10;

// The draw the service is asked for; the writer orders members by name,
// which is the service's order.
QByteArray drawBody()
{
    // The scene is converted with toInt so that it goes out as a JSON number; text that is not a
    // number becomes 0.
    const QJsonObject body{
        {QStringLiteral("batchRedPacketId"), AppProperties::redEnvelopeId.get()},
        {QStringLiteral("liveRoomId"), AppProperties::liveRoomId.get()},
        {QStringLiteral("robScene"), AppProperties::answerScene.get().toInt()},
    };
    return QJsonDocument(body).toJson(QJsonDocument::Compact);
}

} // namespace

RedEnvelopeWidget::RedEnvelopeWidget(QWidget *parent, int seconds, QString text)
    : QWidget(parent), ui(new Ui::RedEnvelopeWidget), m_seconds(seconds), m_remainingSeconds(seconds),
      m_countdownTimer(this), m_caption(text)
{
    m_countdownTimer.setObjectName(QStringLiteral("countdownTimer"));
    PopupWindow::makeFloating(this);
    ui->setupUi(this);
    // Comes after setupUi so that the screen's size replaces the size from the form.
    PopupWindow::coverScreen(this);
    // A darkened screen over the class that waits for the student: it takes
    // the input while it shows, also over a question card still open (whose
    // own loop would otherwise keep every other classroom window from it).
    setWindowModality(Qt::WindowModal);

    m_envelopeImage.load(QStringLiteral(":/vureZiruroDedozoz/Resources/images/redEnvelopeCoin.png"));
    m_openButtonImage.load(QStringLiteral(":/vureZiruroDedozoz/Resources/images/redEnvelopeCoinOpen.png"));
    if (!m_openButtonImage.isNull()) {
        // Scaled once here rather than in every paint; a width of 200 becomes 180.
        m_openButtonImage = m_openButtonImage.scaled(int(m_openButtonImage.width() * kOpenButtonShrink),
                                                     int(m_openButtonImage.height() * kOpenButtonShrink),
                                                     Qt::IgnoreAspectRatio, Qt::FastTransformation);
    }
    connect(&m_countdownTimer, &QTimer::timeout, this, &RedEnvelopeWidget::OnClockTimeOut);
}

RedEnvelopeWidget::~RedEnvelopeWidget()
{
    delete ui;
}

void RedEnvelopeWidget::start()
{
    PopupTiming::startObjectTimer(this, PopupTiming::Interval::RedEnvelopeAnimation);
}

void RedEnvelopeWidget::stop()
{
    PopupTiming::killObjectTimer(this);
}

void RedEnvelopeWidget::showRedPaceket(int seconds, const QString &text)
{
    m_remainingSeconds = seconds;
    m_caption = text;
    update();
    show();
}

// Shows the remaining seconds, then counts down, and closes on the tick that finds 0. Started with
// 3, the ticks see 3, 2, 1 and 0, so the widget closes on the fourth tick, one step after the
// count suggests.
void RedEnvelopeWidget::OnClockTimeOut()
{
    if (m_remainingSeconds <= 0) {
        close();
    } else {
        ui->label->setText(QStringLiteral("<html><head/><body><p>%1<span style=\" color:#FFFFB000; \">%2s</span></p></body></html>")
                               .arg(QStringLiteral("剩余时间："))
                               .arg(m_remainingSeconds));
        --m_remainingSeconds;
    }
    // The countdown is not shown after its first second.
    ui->label->hide();
}

void RedEnvelopeWidget::showEvent(QShowEvent *event)
{
    // Every show starts from the full time and an upright envelope, since the same widget can be
    // shown again after a close.
    m_remainingSeconds = m_seconds;
    m_tickCount = 0;
    m_pulseStep = 0;
    m_tiltAngle = 0;
    m_scale = 1.0;
    start();
    m_countdownTimer.start(PopupTiming::intervalMs(PopupTiming::Interval::CountdownStep));
    QWidget::showEvent(event);
}

void RedEnvelopeWidget::hideEvent(QHideEvent *event)
{
    // close() hides the widget and so ends up here too; neither timer runs on behind a hidden
    // envelope.
    stop();
    m_countdownTimer.stop();
    QWidget::hideEvent(event);
}

void RedEnvelopeWidget::timerEvent(QTimerEvent *event)
{
    // Only the animation timer is handled here. The countdown is a QTimer, which reports through
    // its timeout signal.
    if (!PopupTiming::isObjectTimer(this, event)) {
        QWidget::timerEvent(event);
        return;
    }
    ++m_tickCount;
    advanceAnimation();
    repaint();
}

// A shake to the left, to the right and back, then a pulse of the open
// button every eleven ticks.
void RedEnvelopeWidget::advanceAnimation()
{
    // At the standard 250 ms the envelope leans left for ticks 1 and 2, right for 3 and 4, and
    // stands upright from tick 5. Pulses begin with tick 6.
    if (m_tickCount <= 2) {
        m_tiltAngle = -kTiltDegrees;
        return;
    }
    if (m_tickCount <= 4) {
        m_tiltAngle = kTiltDegrees;
        return;
    }
    if (m_tickCount == 5) {
        m_tiltAngle = 0;
        return;
    }
    // The step stands at 10 for one tick that only resets it. That makes eleven ticks a cycle:
    // pulses start at ticks 6, 17 and 28, 2.75 s apart at 250 ms.
    if (m_pulseStep == kPulseCycleSteps) {
        m_pulseStep = 0;
        return;
    }
    // Steps 0 to 3 take the scale to 1.2, back to 1, to 1.2 and back again; steps 4 to 9 rest. The
    // resting steps set exactly 1.0, so rounding from the division does not build up.
    switch (m_pulseStep) {
    case 0:
    case 2:
        m_scale *= kPulseFactor;
        break;
    case 1:
    case 3:
        m_scale /= kPulseFactor;
        break;
    default:
        m_scale = 1.0;
        break;
    }
    ++m_pulseStep;
}

void RedEnvelopeWidget::mousePressEvent(QMouseEvent *event)
{
    qCDebug(lcQuizpanel) << "学生点击拼手气红包";
    // The rectangle is the one recorded by the latest paintEvent. Presses elsewhere do nothing, so
    // the envelope stays open.
    if (!m_openButtonRect.contains(event->pos()))
        return;
    draw();
}

void RedEnvelopeWidget::draw()
{
    // Kept in a local so that the removal and the signal use the same id, even if the property
    // changes in between.
    const QString id = AppProperties::redEnvelopeId.get();
    RtcManager::getInstance()->getInteractionManager()->removeRedEnvelopeId(id);
    emit separateRedEnvelopeFinish(id);
    // The address and the body are read after the signal, so a directly connected slot that
    // changes those properties changes this request as well.
    HttpUtil::getInstance()->drawRedEnvelope(AppProperties::redEnvelopeUrl.get(), drawBody());
    // Closed like a run-out countdown, so an owner that frees it on close does.
    close();
}

void RedEnvelopeWidget::paintEvent(QPaintEvent *event)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Alpha 102 of 255 darkens what lies behind by 40 percent.
    painter.fillRect(rect(), QColor(0, 0, 0, 102));

    // Centres the image: a width of 1920 and an image of 400 give a left edge of 760.
    const QPoint envelopeCorner(int((width() - m_envelopeImage.width()) * 0.5),
                                int((height() - m_envelopeImage.height()) * 0.5));
    const QRect envelopeRect(envelopeCorner, m_envelopeImage.size());
    painter.save();
    // The shake turns the envelope with its caption about the envelope's centre.
    painter.translate(envelopeRect.center());
    painter.rotate(m_tiltAngle);
    painter.translate(-envelopeRect.center());
    if (!m_envelopeImage.isNull())
        painter.drawPixmap(envelopeCorner, m_envelopeImage);
    QFont font = painter.font();
    font.setPixelSize(29);
    font.setWeight(QFont::Bold);
    painter.setFont(font);
    painter.setPen(QColor(QStringLiteral("#FCD59D")));
    // The caption box is inset 25 px on each side, hence the 50 taken off the width, and starts 70
    // px below the envelope's top.
    painter.drawText(QRect(envelopeCorner.x() + 25, envelopeCorner.y() + 70, m_envelopeImage.width() - 50, 120),
                     Qt::AlignCenter | Qt::TextWordWrap | Qt::TextJustificationForced, m_caption);
    // Brings back the unrotated coordinates, so the shake does not move the open button.
    painter.restore();

    const QPoint buttonCorner(int((width() - m_openButtonImage.width()) * 0.5),
                              int((height() - m_openButtonImage.height()) * 0.5 + kOpenButtonBelowCentre));
    // Recorded even when the image failed to load; the rectangle is then empty and no press falls
    // inside it.
    m_openButtonRect = QRect(buttonCorner, m_openButtonImage.size());
    if (!m_openButtonImage.isNull()) {
        painter.save();
        // The pulse grows the button about its centre; presses count on its resting rectangle.
        const QPointF centre = QRectF(m_openButtonRect).center();
        painter.translate(centre);
        painter.scale(m_scale, m_scale);
        painter.translate(-centre);
        painter.drawPixmap(buttonCorner, m_openButtonImage);
        painter.restore();
    }
    painter.end();
    QWidget::paintEvent(event);
}
