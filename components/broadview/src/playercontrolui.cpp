/*
 * Builds the control bar of a video player: a time slider above a row with the play buttons, time
 * labels, speed menu, volume and full-screen controls. The constructor makes and lays out the
 * widgets and takes the right end of the row from SecondScreenFrame::addBarEnd. Just the speed
 * button and its menu are wired here: the button opens or closes the menu, and a chosen entry
 * leaves as sigSpeed. resetControls brings back the texts and slider position the bar starts with.
 */
#include "playercontrolui.h"

#include "customslider.h"
#include "secondscreenframe.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QPushButton>
#include <QStyleOption>
#include <QWidgetAction>

namespace {
const char kNoTime[] = "--:--:--";
const char kNoLength[] = "/ --:--:--";
const char kNormalSpeed[] = "1.0X";
} // namespace

// These texts are both what the menu shows and what is parsed for sigSpeed, so each must stay a
// plain number: "1.25" is emitted as 1.25, while "1.25X" would parse as 0.
QStringList PlayerControlUi::speeds()
{
    return {QStringLiteral("2.0"), QStringLiteral("1.5"), QStringLiteral("1.25"), QStringLiteral("1.0"),
            QStringLiteral("0.75")};
}

PlayerControlUi::PlayerControlUi(QWidget *parent) : PlayerControlUi(parent, Options()) {}

PlayerControlUi::PlayerControlUi(QWidget *parent, const Options &options) : QWidget(parent)
{
    setAttribute(Qt::WA_TranslucentBackground);
    gridLayout = new QGridLayout(this);
    gridLayout->setContentsMargins(0, 0, 0, 0);
    gridLayout->setSpacing(0);

    videoSlider = new CustomSlider(Qt::Horizontal, this);
    videoSlider->setObjectName(QStringLiteral("VideoSlider"));
    videoSlider->setRange(0, kSliderMaximum);
    gridLayout->addWidget(videoSlider, 0, 0);

    controlRow = new QWidget(this);
    rowLayout = new QHBoxLayout(controlRow);
    rowLayout->setContentsMargins(28, 0, 25, 0);
    gridLayout->addWidget(controlRow, 1, 0);

    startOrPauseBtn = new QPushButton(controlRow);
    startOrPauseBtn->setObjectName(QStringLiteral("StartOrPausebtn"));
    startOrPauseBtn->setCheckable(true);
    rowLayout->addWidget(startOrPauseBtn);
    restartPlayBtn = new QPushButton(controlRow);
    restartPlayBtn->setObjectName(QStringLiteral("RestartPlayBtn"));
    rowLayout->addWidget(restartPlayBtn);
    // Hidden at the start because it shares its place with startOrPauseBtn; resetControls restores
    // the same pairing.
    restartPlayBtn->hide();
    rowLayout->addSpacing(28);
    timeCurrent = new QLabel(QString::fromLatin1(kNoTime), controlRow);
    timeCurrent->setObjectName(QStringLiteral("TimeCurrent"));
    rowLayout->addWidget(timeCurrent);
    timeTotal = new QLabel(QString::fromLatin1(kNoLength), controlRow);
    timeTotal->setObjectName(QStringLiteral("TimeTotal"));
    rowLayout->addWidget(timeTotal);
    rowLayout->addStretch();

    speedMenu = new QMenu(this);
    speedMenu->setObjectName(QStringLiteral("SpeedMenu"));
    speedMenu->setAttribute(Qt::WA_TranslucentBackground);
    // On Windows Qt gives a top-level widget a translucent background only when it is frameless
    // too.
    speedMenu->setWindowFlags(speedMenu->windowFlags() | Qt::FramelessWindowHint);
    int number = 1;
    for (const QString &speed : speeds()) {
        auto *action = new QWidgetAction(speedMenu);
        // The label needs no parent: the action takes ownership of its default widget, and the
        // menu owns the action.
        auto *label = new QLabel(speed);
        // Numbered from 1 in the order of speeds(), so Lab_1 is 2.0 and Lab_4 is 1.0; reordering
        // the list moves the names to other speeds.
        label->setObjectName(QStringLiteral("Lab_%1").arg(number++));
        label->setAlignment(Qt::AlignCenter);
        action->setDefaultWidget(label);
        speedMenu->addAction(action);
    }
    speedBtn = new QPushButton(QString::fromLatin1(kNormalSpeed), controlRow);
    speedBtn->setObjectName(QStringLiteral("SpeedBtn"));
    rowLayout->addWidget(speedBtn);
    rowLayout->addStretch();

    // Without this option no mark button is made, so code that uses playerBackClassMarkBtn depends
    // on it.
    if (options.markListButton) {
        playerBackClassMarkBtn = new QPushButton(QStringLiteral("标记列表"), controlRow);
        playerBackClassMarkBtn->setObjectName(QStringLiteral("PlayerBackClassMarkBtn"));
        rowLayout->addWidget(playerBackClassMarkBtn);
        rowLayout->addSpacing(40);
    }
    const SecondScreenFrame::BarEnd end = SecondScreenFrame::addBarEnd(controlRow, rowLayout);
    voiceLabel = end.voiceLabel;
    voiceSlider = end.voiceSlider;
    fullScreen = end.fullScreen;

    connect(speedBtn, &QPushButton::clicked, this, &PlayerControlUi::onSpeedButtonClicked);
    connect(speedMenu, &QMenu::triggered, this, [this](QAction *action) {
        if (QLabel *label = SecondScreenFrame::entryLabel(action))
            emit sigSpeed(label->text().toFloat());
    });
}

PlayerControlUi::~PlayerControlUi() = default;

void PlayerControlUi::onSpeedButtonClicked()
{
    // The offset lifts the menu 10 pixels clear of the button's top edge.
    SecondScreenFrame::toggleMenuAbove(speedMenu, this, speedBtn, QPoint(0, -10));
}

// Leaves the volume and the full-screen button alone, as they do not belong to one video.
void PlayerControlUi::resetControls()
{
    restartPlayBtn->hide();
    startOrPauseBtn->show();
    timeCurrent->setText(QString::fromLatin1(kNoTime));
    timeTotal->setText(QString::fromLatin1(kNoLength));
    videoSlider->setValue(0);
    speedBtn->setText(QString::fromLatin1(kNormalSpeed));
}

// A plain QWidget subclass must draw PE_Widget itself, or a background or border set by style
// sheet would not appear.
void PlayerControlUi::paintEvent(QPaintEvent *event)
{
    Q_UNUSED(event)
    QStyleOption option;
    option.initFrom(this);
    QPainter painter(this);
    style()->drawPrimitive(QStyle::PE_Widget, &option, &painter, this);
}
