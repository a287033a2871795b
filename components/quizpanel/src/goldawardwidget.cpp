/*
 * Covers the screen with a dimmed overlay on which a coin grows, a light then turns behind it, and
 * a line names the award. The constructor does everything: it picks text, sound and closing time
 * by award type, starts both timers and plays the sound. An object timer drives the animation
 * through timerEvent and paintEvent, while a separate QTimer counts down to close(). Every way of
 * closing passes through closeEvent, which stops both.
 */
#include "goldawardwidget.h"

#include "ui_goldawardwidget.h"

#include "popuptiming.h"
#include "popupwindow.h"
#include "resultpopup.h"
#include "soundplayer.h"

#include <QCloseEvent>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QTimer>
#include <QTimerEvent>
#include <QTransform>

namespace {

constexpr int kGrowthTicks = 5;
// Five ticks at 1.2 enlarge the images to about 2.49 times their starting scale.
constexpr double kGrowthFactor = 1.2;
constexpr float kLightDegreesPerTick = 10.0f;
constexpr int kShortCloseSeconds = 2;
constexpr int kRightAnswerCloseSeconds = 5;
constexpr int kCloseButtonWidth = 154;
constexpr int kCloseButtonHeight = 50;

// The three texts are the phrase, the number and the coin word: a Reward of 5 reads "奖励+5金币". The
// second colour has its alpha first, so it is opaque.
const QString kAwardFormat = QStringLiteral(
    "<html><head/><body><p align=\"center\"><span style=\" font-size:18pt; color:#ffffff;\">%1</span>"
    "<span style=\"font-size:18pt; color:#FFFFD800;\">+%2%3</span></p></body></html>");
const QString kCloseButtonStyle = QStringLiteral(
    "QPushButton{background-color: #0082F5;font:25px;color:#ffffff;border:1px solid #0082F5;border-radius:25px;}"
    "QPushButton::hover{background-color: #225CFF;font:25px;color:#ffffff;border:1px solid #225CFF;border-radius:25px;}"
    "QPushButton::pressed{background-color: #0082F5;font:25px;color:#ffffff;border:1px solid #0082F5;border-radius:25px;}");

// The image's top-left corner when centred in size.
QPoint centredCorner(const QSize &size, const QPixmap &image)
{
    // An image larger than the area gets a negative corner and overhangs equally on both sides.
    return QPoint(int((size.width() - image.width()) * 0.5), int((size.height() - image.height()) * 0.5));
}

// Scales (and turns) about the image's own centre.
QTransform aboutCentre(const QPoint &corner, const QPixmap &image, qreal scale, qreal degrees)
{
    const QPointF centre(corner.x() + image.width() * 0.5, corner.y() + image.height() * 0.5);
    QTransform transform;
    // Qt applies these steps to a point in reverse: centre to origin, turn, scale, move back.
    // Without the two translations the image would swing about the widget's top-left corner.
    transform.translate(centre.x(), centre.y());
    transform.scale(scale, scale);
    transform.rotate(degrees);
    transform.translate(-centre.x(), -centre.y());
    return transform;
}

} // namespace

GoldAwardWidget::GoldAwardWidget(QWidget *parent, GoldAwardWidget::Type type, int coins)
    : GoldAwardWidget(parent, type, coins,
                      [](GoldAwardWidget::Type, const QString &sound) { SoundPlayer::instance()->play(sound); })
{
}

// The sound is played through a callable, so a caller can replace the real player.
GoldAwardWidget::GoldAwardWidget(QWidget *parent, GoldAwardWidget::Type type, int coins, const SoundRoad &playSound)
    : QWidget(parent), ui(new Ui::GoldAwardWidget)
{
    ui->setupUi(this);
    PopupWindow::makeFloating(this);
    // Must come before the label and button are placed, since both are centred on width().
    PopupWindow::coverScreen(this);
    const QSize screen = PopupWindow::screenGeometry().size();

    m_coinImage.load(QStringLiteral(":/vureZiruroDedozoz/Resources/images/gold.png"));
    m_lightImage.load(QStringLiteral(":/vureZiruroDedozoz/Resources/images/goldenLight.png"));
    m_awardLabel = new QLabel(this);

    // Every type keeps this sound except RightAnswer, which replaces it below.
    QString sound = QStringLiteral("resources/musics/gold.wav");
    const QString coinsText = QString::number(coins);
    const QString coinWord = QStringLiteral("金币");
    switch (type) {
    case SignIn:
        m_closeSeconds = kShortCloseSeconds;
        m_awardLabel->setText(kAwardFormat.arg(QStringLiteral("签到成功，奖励"), coinsText, coinWord));
        break;
    case Evaluation:
        m_closeSeconds = kShortCloseSeconds;
        m_awardLabel->setText(kAwardFormat.arg(QStringLiteral("评价成功，奖励"), coinsText, coinWord));
        break;
    case RightAnswer:
        m_closeSeconds = kRightAnswerCloseSeconds;
        // This kind's line has a blank before the plus sign.
        m_awardLabel->setText(kAwardFormat.arg(QStringLiteral("答对啦，奖励 "), coinsText, coinWord));
        sound = QStringLiteral("resources/musics/answerCorrect.wav");
        break;
    case Reward:
        m_closeSeconds = kShortCloseSeconds;
        m_awardLabel->setText(kAwardFormat.arg(QStringLiteral("奖励"), coinsText, coinWord));
        break;
    default:
        // An unknown kind says nothing and goes as quickly as the short kinds.
        m_closeSeconds = kShortCloseSeconds;
        break;
    }

    m_awardLabel->setStyleSheet(QStringLiteral("background-color:transparent"));
    m_awardLabel->setAlignment(Qt::AlignCenter);
    // The label spans the screen and centres its text, so the length of the line does not affect
    // its position.
    m_awardLabel->setFixedWidth(screen.width());
    m_awardLabel->move(int((width() - m_awardLabel->width()) * 0.5), labelTop(screen.height()));

    // Only this type gets a button, which is why countdownStep tests the pointer before writing to
    // it.
    if (type == RightAnswer) {
        m_closeButton = new QPushButton(this);
        connect(m_closeButton, &QPushButton::clicked, this, [this] {
            stop();
            close();
        });
        m_closeButton->setText(ResultPopup::closeText(kRightAnswerCloseSeconds));
        m_closeButton->setFixedSize(kCloseButtonWidth, kCloseButtonHeight);
        m_closeButton->setStyleSheet(kCloseButtonStyle);
        m_closeButton->move(int((width() - kCloseButtonWidth) * 0.5),
                            m_awardLabel->y() + m_awardLabel->height() + 50);
    }

    m_countdownTimer = new QTimer(this);
    m_countdownTimer->setObjectName(QStringLiteral("countdownTimer"));
    connect(m_countdownTimer, &QTimer::timeout, this, &GoldAwardWidget::countdownStep);
    start();

    playSound(type, sound);
}

GoldAwardWidget::~GoldAwardWidget()
{
    delete ui;
}

int GoldAwardWidget::labelTop(int screenHeight)
{
    // A height of 1080 gives (1080 + 135) * 0.5 + 50 = 657.5, cut to 657, which is below the
    // middle of the screen.
    return int((screenHeight + 135) * 0.5 + 50);
}

void GoldAwardWidget::start()
{
    PopupTiming::startObjectTimer(this, PopupTiming::Interval::GoldAwardAnimation);
    m_countdownTimer->setTimerType(Qt::PreciseTimer);
    m_countdownTimer->setInterval(PopupTiming::intervalMs(PopupTiming::Interval::CountdownStep));
    m_countdownTimer->start();
}

void GoldAwardWidget::stop()
{
    // Ends the animation only; the countdown keeps running until closeEvent.
    PopupTiming::killObjectTimer(this);
}

void GoldAwardWidget::setCloseTime(int seconds)
{
    // Takes effect at the next countdown step, when the button text is refreshed too; 0 or less
    // closes the widget at that step.
    m_closeSeconds = seconds;
}

void GoldAwardWidget::countdownStep()
{
    // The test comes before the decrement, so closing takes one step more than the number.
    // Starting from 2, two steps count down and the third closes; from 5, the button shows 5, 4,
    // 3, 2, 1 and the sixth step closes.
    if (m_closeSeconds <= 0) {
        close();
        return;
    }
    if (m_closeButton)
        m_closeButton->setText(ResultPopup::closeText(m_closeSeconds));
    --m_closeSeconds;
}

void GoldAwardWidget::closeEvent(QCloseEvent *event)
{
    // One widget is made per award and kept hidden: nothing may tick on after it closed.
    stop();
    m_countdownTimer->stop();
    QWidget::closeEvent(event);
}

void GoldAwardWidget::timerEvent(QTimerEvent *event)
{
    if (!PopupTiming::isObjectTimer(this, event)) {
        QWidget::timerEvent(event);
        return;
    }
    // The scale settles before the light begins to turn. At 10 degrees a tick, a full turn takes
    // 36 ticks.
    if (m_tickCount < kGrowthTicks)
        m_scale = float(m_scale * kGrowthFactor);
    else
        m_lightAngle += kLightDegreesPerTick;
    ++m_tickCount;
    repaint();
}

void GoldAwardWidget::paintEvent(QPaintEvent *event)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Alpha 102 of 255 is 40 percent black, so the screen behind stays visible.
    painter.fillRect(rect(), QColor(0, 0, 0, 102));

    const QPoint coinCorner = centredCorner(size(), m_coinImage);
    // The light is drawn first so that the coin lies over it, and only once the coin has finished
    // growing. An image that failed to load is skipped.
    if (m_tickCount >= kGrowthTicks && !m_lightImage.isNull()) {
        painter.save();
        const QPoint lightCorner = centredCorner(size(), m_lightImage);
        painter.setTransform(aboutCentre(lightCorner, m_lightImage, m_scale, m_lightAngle));
        painter.drawPixmap(lightCorner, m_lightImage);
        painter.restore();
    }
    if (!m_coinImage.isNull()) {
        painter.save();
        // setTransform replaces the painter's transform rather than adding to it; save and restore
        // keep it from reaching later drawing.
        painter.setTransform(aboutCentre(coinCorner, m_coinImage, m_scale, 0));
        painter.drawPixmap(coinCorner, m_coinImage);
        painter.restore();
    }
    painter.end();
    QWidget::paintEvent(event);
}
