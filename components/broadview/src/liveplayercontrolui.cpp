/*
 * Builds the control bar of the live window and its menu of stream lines. The owner fills the menu
 * through setStreamLines; a choice there changes the button's text and leaves as
 * sigStreamLineChange. The signal carries the label and not an index, so the receiver has to read
 * the line number back out of the text. Play, volume and full screen are only laid out here and
 * are connected elsewhere.
 */
#include "liveplayercontrolui.h"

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
} // namespace

LivePlayerControlUi::LivePlayerControlUi(QWidget *parent) : QWidget(parent)
{
    setAttribute(Qt::WA_TranslucentBackground);
    setFixedHeight(kHeight);
    auto *grid = new QGridLayout(this);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setSpacing(0);
    auto *row = new QWidget;
    auto *rowLayout = new QHBoxLayout(row);
    grid->addWidget(row, 0, 0);
    rowLayout->setContentsMargins(28, 0, 25, 0);

    startOrPauseBtn = new QPushButton(row);
    startOrPauseBtn->setObjectName(QStringLiteral("StartOrPausebtn"));
    startOrPauseBtn->setCheckable(true);
    rowLayout->addWidget(startOrPauseBtn);
    startOrPauseBtn->hide();
    rowLayout->addSpacing(28);

    timeCurrent = new QLabel(QString::fromLatin1(kNoTime), row);
    timeCurrent->setObjectName(QStringLiteral("TimeCurrent"));
    rowLayout->addWidget(timeCurrent);

    refreshBtn = new QPushButton(row);
    refreshBtn->setObjectName(QStringLiteral("RefreshBtn"));
    rowLayout->addWidget(refreshBtn);
    refreshBtn->hide();

    // This first text stands until setStreamLines finds the current line; the labels made there
    // use digits, as in 线路1.
    streamLineBtn = new QPushButton(QStringLiteral("线路一"), row);
    streamLineBtn->setObjectName(QStringLiteral("StreamLineBtn"));
    rowLayout->addWidget(streamLineBtn);

    streamLineMenu = new QMenu(this);
    streamLineMenu->setObjectName(QStringLiteral("StreamLineMenu"));
    streamLineMenu->setAttribute(Qt::WA_TranslucentBackground);
    streamLineMenu->setWindowFlags(streamLineMenu->windowFlags() | Qt::FramelessWindowHint);

    rowLayout->addStretch();
    // The right end of the bar is built by shared code, and its widgets are kept in members so
    // that other classes can connect to them.
    const SecondScreenFrame::BarEnd end = SecondScreenFrame::addBarEnd(row, rowLayout);
    voiceLabel = end.voiceLabel;
    voiceSlider = end.voiceSlider;
    fullScreen = end.fullScreen;

    connect(streamLineBtn, &QPushButton::clicked, this, &LivePlayerControlUi::onStreamLineButtonClicked);
    connect(streamLineMenu, &QMenu::triggered, this, &LivePlayerControlUi::onStreamLineActionTriggered);
}

LivePlayerControlUi::~LivePlayerControlUi() = default;

// Index 0 gives 线路1 and index 2 gives 线路3. LiveRoom::lineIndexOf splits at the same word and
// subtracts the one again, so the two must change together.
QString LivePlayerControlUi::lineLabel(int index)
{
    return QStringLiteral("线路%1").arg(index + 1);
}

// Replaces the whole menu, so it can be called again for a new lesson. A current index outside the
// list matches no entry and leaves the button's text as it was.
void LivePlayerControlUi::setStreamLines(const QJsonArray &lines, int current)
{
    streamLineMenu->clear();
    for (int i = 0; i < lines.size(); ++i) {
        auto *action = new QWidgetAction(streamLineMenu);
        auto *label = new QLabel(lineLabel(i));
        label->setObjectName(QStringLiteral("LabLine"));
        label->setAlignment(Qt::AlignHCenter | Qt::AlignVCenter);
        // The action takes ownership of the label, which is why it is created without a parent,
        // and the action itself belongs to the menu.
        action->setDefaultWidget(label);
        streamLineMenu->addAction(action);
        if (i == current)
            streamLineBtn->setText(label->text());
    }
    // Its size is known before it first opens, without showing it.
    streamLineMenu->adjustSize();
}

void LivePlayerControlUi::onStreamLineButtonClicked()
{
    SecondScreenFrame::toggleMenuAbove(streamLineMenu, this, streamLineBtn, QPoint(-5, -15));
}

// An action without a label is ignored. Choosing the line already in use still emits the signal,
// so the receiver opens it again.
void LivePlayerControlUi::onStreamLineActionTriggered(QAction *action)
{
    QLabel *label = SecondScreenFrame::entryLabel(action);
    if (!label)
        return;
    streamLineBtn->setText(label->text());
    emit sigStreamLineChange(label->text());
}

// A plain QWidget subclass does not draw a style sheet's background by itself; drawing PE_Widget
// here is what makes it appear.
void LivePlayerControlUi::paintEvent(QPaintEvent *event)
{
    Q_UNUSED(event)
    QStyleOption option;
    option.initFrom(this);
    QPainter painter(this);
    style()->drawPrimitive(QStyle::PE_Widget, &option, &painter, this);
}
