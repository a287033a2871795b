/*
 * Covers the class with a dimmed overlay on which envelopes fall until time runs out or the
 * student presses. Construction starts everything: the first wave, the wave timer, then a separate
 * countdown timer. Both endings go through close(), which deletes the overlay, so it has to be
 * created with new. Drops are its children: those that finish falling free themselves, and the
 * rest go with it.
 */
#include "redenveloperainwidget.h"

#include "ui_redenveloperainwidget.h"

#include "appproperties.h"
#include "classroomscreen.h"
#include "httputil.h"
#include "popuptiming.h"
#include "raindroplabel.h"
#include "classkitlogging.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QPainter>
#include <QTimer>
#include <QTimerEvent>

RedEnvelopeRainWidget::RedEnvelopeRainWidget(QWidget *parent, int seconds)
    : RedEnvelopeRainWidget(parent, seconds, Options())
{
}

RedEnvelopeRainWidget::RedEnvelopeRainWidget(QWidget *parent, int seconds, const Options &options)
    : QWidget(parent), m_options(options), ui(new Ui::RedEnvelopeRainWidget)
{
    // Both defaults must be filled in before start() below, whose first wave already calls
    // makeDrop.
    if (!m_options.makeDrop)
        m_options.makeDrop = [](QWidget *rain) { return new RaindropLabel(rain); };
    if (!m_options.draw)
        m_options.draw = [] {
            // Address and body are read when the press comes, so they name the batch current at
            // that moment.
            HttpUtil::getInstance()->drawRedEnvelope(AppProperties::redEnvelopeUrl.get(), drawBody());
        };
    ui->setupUi(this);
    setWindowFlags(Qt::FramelessWindowHint | Qt::Dialog);
    setAttribute(Qt::WA_TranslucentBackground);
    setAttribute(Qt::WA_DeleteOnClose);
    setMouseTracking(true);
    setFixedSize(ClassroomScreen::geometry().size());
    // The form's dim colour, painted by the rain itself: through the style
    // sheet every drop's step repainted it at several times the cost.
    ui->widgetBackground->setStyleSheet(QString());
    start();
    m_seconds = seconds;
    m_countdownTimer = new QTimer(this);
    m_countdownTimer->setObjectName(QStringLiteral("countdownTimer"));
    m_countdownTimer->setInterval(PopupTiming::intervalMs(PopupTiming::Interval::CountdownStep));
    // The overlay as context: a tick never reaches a destroyed overlay.
    connect(m_countdownTimer, &QTimer::timeout, this, &RedEnvelopeRainWidget::countdownTick);
    m_countdownTimer->start();
}

// Frees only the struct of pointers; the form's widgets are children and go with the overlay.
RedEnvelopeRainWidget::~RedEnvelopeRainWidget()
{
    delete ui;
}

QLabel *RedEnvelopeRainWidget::countdownLabel() const
{
    return ui->label;
}

QWidget *RedEnvelopeRainWidget::background() const
{
    return ui->widgetBackground;
}

// Only one timer id is kept, so call stop() before starting again.
void RedEnvelopeRainWidget::start()
{
    wave();
    m_waveTimerId = startTimer(PopupTiming::intervalMs(PopupTiming::Interval::RedEnvelopeRainWave), Qt::PreciseTimer);
}

void RedEnvelopeRainWidget::stop()
{
    if (m_waveTimerId) {
        killTimer(m_waveTimerId);
        // Zero marks no wave timer, which makes a second stop() do nothing.
        m_waveTimerId = 0;
    }
}

// Drops start 400 apart along the top edge and all drift left by half the screen's width. On 1920
// x 1080, drop 3 goes from (1200, 0) to (240, 1480); the extra 400 is the drop's height, so it
// ends wholly below the screen. Later drops start beyond the right edge and slant into view.
void RedEnvelopeRainWidget::wave()
{
    const QRect screen = ClassroomScreen::geometry();
    const int fallMs = PopupTiming::intervalMs(PopupTiming::Interval::RaindropFall);
    for (int i = 0; i < kEnvelopesPerWave; ++i) {
        RaindropLabel *drop = m_options.makeDrop(this);
        QPoint from(i * kEnvelopeSpacing, 0);
        QPoint to(int(-screen.width() * 0.5 + i * kEnvelopeSpacing), screen.height() + RaindropLabel::kHeight);
        drop->start(from, to, fallMs);
    }
}

void RedEnvelopeRainWidget::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    // The alpha byte 0x66 is 102 of 255, so the class shows through at 60 percent.
    painter.fillRect(rect(), QColor::fromRgba(kDimColour));
}

void RedEnvelopeRainWidget::timerEvent(QTimerEvent *event)
{
    if (m_waveTimerId && event->timerId() == m_waveTimerId)
        wave();
    else
        QWidget::timerEvent(event);
}

// Shows the number first and lowers it afterwards: with 10 seconds the first tick shows 10, the
// tenth shows 1 and the eleventh closes. A start value of zero or less closes at the first tick.
void RedEnvelopeRainWidget::countdownTick()
{
    if (m_seconds <= 0) {
        m_countdownTimer->stop();
        close();
        return;
    }
    ui->label->setText(QStringLiteral("<html><head/><body><p>%1<span style=\" color:#FFFFB000; \">%2s</span></p></body></html>")
                       .arg(QStringLiteral("剩余时间："), QString::number(m_seconds)));
    --m_seconds;
}

// A scene that is not a number is sent as 0, toInt's result on failure.
QByteArray RedEnvelopeRainWidget::drawBody()
{
    const QJsonObject body{
        {QStringLiteral("batchRedPacketId"), AppProperties::redEnvelopeId.get()},
        {QStringLiteral("liveRoomId"), AppProperties::liveRoomId.get()},
        {QStringLiteral("robScene"), AppProperties::answerScene.get().toInt()},
    };
    return QJsonDocument(body).toJson(QJsonDocument::Compact);
}

void RedEnvelopeRainWidget::mousePressEvent(QMouseEvent *)
{
    // One draw per overlay, however fast the presses come before it is gone.
    if (m_drawn)
        return;
    // Set before the draw and the close, because close() deletes the overlay only later and
    // further presses can still arrive.
    m_drawn = true;
    qCInfo(lcClasskit) << "用户点击红包雨滴";
    m_options.draw();
    close();
}
