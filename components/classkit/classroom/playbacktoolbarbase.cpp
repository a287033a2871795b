/*
 * Turns clicks, slider moves and mark jumps on a recorded lesson's control strip into commands for
 * the shared video engine, and reports the watched ranges to the playback host. A derived bar
 * constructs this base, sets up its form and then calls attachControls; the other methods rely on
 * the control pointers stored there. Play state, rate and the slider-held flag are kept here,
 * while the played time and the length are asked from the player whenever they are needed. A jump
 * in an open video appends the range watched so far, seeks, and then sets where the next range
 * starts.
 */
#include "playbacktoolbarbase.h"

#include "classkitlogging.h"
#include "classmark.h"
#include "classroomwindowroads.h"
#include "configuremanager.h"
#include "customslider.h"
#include "playbackhost.h"
#include "playbackwindowcore.h"
#include "userdatautil.h"
#include "videoenginemanager.h"
#include "vlcplayer.h"
#include "volumebutton.h"
#include "volumwidget.h"

#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>
#include <QTime>
#include <QWidgetAction>

namespace {

// Slider value of the full length: 250000 stands for a quarter of the video.
const int kSliderScale = 1000000;
// The mute state in the user's settings.
const int kMuteNeverSet = 0;
const int kSoundOn = 1;
const int kMuted = 2;
const float kRateStep = 0.5f;
const float kHighestRate = 2.0f;

const char kPauseImage[] = "pause";
const char kPlayImage[] = "player";
const char kReplayImage[] = "refreshsh";
const char kSoundOnImage[] = "volume";
const char kMutedImage[] = "silence";

QString threeStateLook(const char *image)
{
    return QStringLiteral("QPushButton{border-image: url(:/vureZiruroDedozoz/Resources/images/%1Normal.png);}"
                          "QPushButton::hover{border-image: url(:/vureZiruroDedozoz/Resources/images/%1Hover.png);}"
                          "QPushButton::pressed{border-image: url(:/vureZiruroDedozoz/Resources/images/%1Pressed.png);}")
        .arg(QLatin1String(image));
}

// May be null. The two helpers below then answer 0, and a length of 0 makes seekTo and the mark
// jump give up.
VLCPlayer *player()
{
    return VideoEngineManager::getInstance()->getVlcPlayer();
}

qint64 playTime()
{
    return player() ? qint64(player()->GetPlayTime()) : 0;
}

qint64 mediaLength()
{
    return player() ? qint64(player()->GetTime()) : 0;
}

} // namespace

const char *const PlaybackToolBarBase::kRates[5] = {"2.0", "1.5", "1.25", "1.0", "0.75"};

PlaybackToolBarBase::PlaybackToolBarBase(PlaybackWindowCore *window, const Options &options)
    : QWidget(window), m_window(window), m_options(options)
{
}

void PlaybackToolBarBase::attachControls(const Controls &controls)
{
    // Stored before anything else, because initPlayRateMenu and the steps below reach the form
    // through m_controls.
    m_controls = controls;
    initPlayRateMenu();
    m_playRate = 1.0f;
    m_sliderPressed = false;
    m_playStatus = Playing;
    // Qt::Dialog makes the strip a window of its own although it has a parent. Qt hides a widget
    // whose window flags change, so this belongs before the first show.
    setWindowFlags(windowFlags() | Qt::FramelessWindowHint | Qt::Dialog);
    setAttribute(Qt::WA_TranslucentBackground);
    // Without tracking, moves arrive just while a mouse button is held, and mouseMoveEvent could
    // not put away the slider's tip and the volume pop-up.
    setMouseTracking(true);

    CustomSlider *slider = m_controls.slider;
    connect(slider, &CustomSlider::sigMousePressed, this, &PlaybackToolBarBase::OnMouseClickPosition);
    connect(slider, &CustomSlider::sigMouseReleased, this, &PlaybackToolBarBase::OnMouseReleasedPosition);
    connect(slider, &MarkSlider::playButtonClicked, this, &PlaybackToolBarBase::onPlayButtonClicked);
    if (m_options.markList) {
        // The panel is one for the process: a toolbar plays only the marks of
        // the panel open over its own window.
        connect(&ClassMark::Instance(), &ClassMark::markPlayRequested, this, [this](quint64 shotTime) {
            const QWidget *panel = ClassMark::Instance().panel();
            if (panel && panel->parentWidget() == m_window)
                onPlayButtonClicked(shotTime);
        });
    } else {
        m_controls.markList->hide();
    }
    if (!m_options.fullScreenButton)
        m_controls.fullScreen->hide();

    m_volumWidget = new VolumWidget(this);
    m_volumWidget->setPlayerType(VolumWidget::VideoPlayer);
    UserDataUtil &settings = UserDataUtil::Instance();
    const int volume = settings.getVlcVolum();
    m_volumWidget->setVolumValue(volume);
    VideoEngineManager::getInstance()->setPlayerVolume(volume);
    // The stored volume is already in the engine here. The first-time and muted cases replace it,
    // the sound-on case keeps it, and an unknown state changes neither the volume nor the button.
    switch (settings.getVlcVolumMute()) {
    case kMuteNeverSet:
        settings.setVlcVolumMute(kSoundOn);
        showVolumeButtonAs(kSoundOnImage);
        VideoEngineManager::getInstance()->setPlayerVolume(kFirstVolume);
        break;
    case kSoundOn:
        m_controls.volume->setChecked(false);
        showVolumeButtonAs(kSoundOnImage);
        break;
    case kMuted:
        // The checked state stands for muted: on_pushButtonVolum_clicked reads it to tell which
        // way a click went.
        m_controls.volume->setChecked(true);
        showVolumeButtonAs(kMutedImage);
        VideoEngineManager::getInstance()->setPlayerVolume(0);
        break;
    default:
        break;
    }
}

PlaybackToolBarBase::~PlaybackToolBarBase() = default;

PlaybackHost *PlaybackToolBarBase::host() const
{
    return m_window->playbackHost();
}

// The rule ends with a semicolon so that it can be spliced into a larger style block: size 25
// gives font-size:25px; without a family, and font:25px "Microsoft YaHei"; with that one.
QString PlaybackToolBarBase::rateFont(int pixels) const
{
    if (m_options.rateFontFamily.isEmpty())
        return QStringLiteral("font-size:%1px;").arg(pixels);
    return QStringLiteral("font:%1px \"%2\";").arg(pixels).arg(m_options.rateFontFamily);
}

// Meant to run once, from attachControls: a call makes a new menu and connects the button and the
// menu again.
void PlaybackToolBarBase::initPlayRateMenu()
{
    QPushButton *rateButton = m_controls.rate;
    rateButton->setText(QStringLiteral("1.0X"));
    rateButton->setStyleSheet(
        QStringLiteral("QPushButton{min-width:100px;max-width:100px;min-height:28px;max-height:28px;border-width:0px;"
                       "background-color:rgba(0,0,0,0);%1color:white;}")
            .arg(rateFont(25)));
    m_speedMenu = new QMenu(this);
    m_speedMenu->setObjectName(QStringLiteral("SpeedMenu"));
    // The menu has a font of its own only where the family is named.
    const QString menuFont = m_options.rateFontFamily.isEmpty() ? QString() : rateFont(22);
    // Set on the toolbar, whose style sheet reaches the menu and its labels by object name. The
    // names must match the ones given here in code: a sixth rate would also need Lab_6 in both
    // selector lists.
    setStyleSheet(QStringLiteral("QMenu#SpeedMenu{background-color:rgba(0,0,0,80);border-width:0px;border-radius:5px;"
                                 "%1min-width:100px;max-width:100px;}"
                                 "#Lab_1,#Lab_2,#Lab_3,#Lab_4,#Lab_5{min-width:100px;max-width:100px;color:white;"
                                 "%2margin:5px;}"
                                 "#Lab_1:hover,#Lab_2:hover,#Lab_3:hover,#Lab_4:hover,#Lab_5:hover{color:blueviolet;"
                                 "%3}")
                      .arg(menuFont, rateFont(20), rateFont(25)));
    m_speedMenu->setAttribute(Qt::WA_TranslucentBackground);
    m_speedMenu->setWindowFlags(m_speedMenu->windowFlags() | Qt::FramelessWindowHint);
    int number = 0;
    for (const char *rate : kRates) {
        auto *action = new QWidgetAction(m_speedMenu);
        auto *label = new QLabel(QLatin1String(rate));
        label->setObjectName(QStringLiteral("Lab_%1").arg(++number));
        label->setAlignment(Qt::AlignCenter);
        // The action takes ownership of the label, the menu owns the action and the toolbar owns
        // the menu, so nothing here needs deleting by hand.
        action->setDefaultWidget(label);
        m_speedMenu->addAction(action);
    }
    m_speedMenu->adjustSize();
    connect(rateButton, &QPushButton::clicked, this, &PlaybackToolBarBase::onPlayRateButtonClicked);
    connect(m_speedMenu, &QMenu::triggered, this, &PlaybackToolBarBase::onPlayRateActionTriggered);
}

void PlaybackToolBarBase::onPlayRateButtonClicked()
{
    if (m_speedMenu->isVisible()) {
        m_speedMenu->close();
        return;
    }
    // Above the button, its left edge on the button's. Shown without a
    // nested event loop: the player's ticks go on meanwhile either way.
    const QPoint corner = mapToGlobal(m_controls.rate->geometry().topLeft());
    // With the button's top at 900 on the screen and a menu 180 high, the menu opens at 900 - 180
    // - 10 = 710. The size hint is used because the menu is not shown yet.
    m_speedMenu->popup(QPoint(corner.x(), corner.y() - m_speedMenu->sizeHint().height() - kRateMenuGap));
}

void PlaybackToolBarBase::onPlayRateActionTriggered(QAction *action)
{
    // The label's text is the one source of the rate, so an action without such a label, or with
    // text that is no number, is ignored.
    auto *widgetAction = qobject_cast<QWidgetAction *>(action);
    auto *label = widgetAction ? qobject_cast<QLabel *>(widgetAction->defaultWidget()) : nullptr;
    if (!label)
        return;
    bool ok = false;
    const float rate = label->text().toFloat(&ok);
    if (!ok)
        return;
    applyRate(rate, QStringLiteral("%1x"));
    // Stored after applyRate, which has just put the new rate into m_playRate; initPalyRate reads
    // this setting back.
    ConfigureManager::Instance().setPlayerplayRate(m_playRate);
}

// Keeps the field, the button's text and the engine on the same rate, so rate changes should go
// through here. The text form needs a %1 for the number: 1.25 with "%1x" shows 1.25x.
void PlaybackToolBarBase::applyRate(float rate, const QString &textForm)
{
    m_playRate = rate;
    // Shortest form: 2, 1.5, 1.25, 1, 0.75.
    m_controls.rate->setText(textForm.arg(QString::number(double(m_playRate), 'g', 4)));
    VideoEngineManager::getInstance()->setRate(m_playRate);
}

// A stored 1.25 is applied as it is; a stored 0 is below the lowest rate, so the current rate
// stays, which is 1.0 after attachControls. Nothing is written back to the settings.
void PlaybackToolBarBase::initPalyRate()
{
    const float stored = ConfigureManager::Instance().getPlayerplayRate();
    applyRate(stored >= kLowestStoredRate ? stored : m_playRate, QStringLiteral("%1X"));
}

void PlaybackToolBarBase::on_pushButtonReduce_clicked()
{
    // The limit is tested before the step: 1.5 goes to 2.0, and 2.0 stays. At the limit the rate
    // is still applied and stored once more.
    if (m_playRate < kHighestRate)
        m_playRate += kRateStep;
    applyRate(m_playRate, QStringLiteral("%1x"));
    UserDataUtil::Instance().setValue(QStringLiteral("ThreePalyBackRate"), QVariant(m_playRate));
}

void PlaybackToolBarBase::on_pushButtonIncrease_clicked()
{
    if (m_playRate > kLowestStoredRate)
        m_playRate -= kRateStep;
    applyRate(m_playRate, QStringLiteral("%1x"));
    UserDataUtil::Instance().setValue(QStringLiteral("ThreePalyBackRate"), QVariant(m_playRate));
}

QString PlaybackToolBarBase::timeText(quint64 ms)
{
    // The remainder is taken before the cast, as a day of 86400000 ms fits an int while a longer
    // time may not. 90061000 ms, a little over 25 hours, leaves 3661000 and reads 01:01:01.
    return QTime(0, 0).addMSecs(int(ms % (24ull * 3600 * 1000))).toString(QStringLiteral("hh:mm:ss"));
}

void PlaybackToolBarBase::setTotalTime(quint64 ms)
{
    m_controls.totalTime->setText(tr("<font style=\"color: rgba(255, 255, 255, 0.4)\">%1</font>").arg(timeText(ms)));
}

void PlaybackToolBarBase::setCurrentTime(quint64 ms)
{
    m_controls.currentTime->setText(tr("<font color = #FFFFFF>%1</font>").arg(timeText(ms)));
}

void PlaybackToolBarBase::setCurrentProgress(quint64 value)
{
    // The value is capped while still 64 bits wide, so one beyond the scale puts the slider at its
    // end instead of wrapping in the cast to int.
    if (!m_sliderPressed)
        m_controls.slider->setValue(int(qMin<quint64>(value, kSliderScale)));
}

void PlaybackToolBarBase::showPlayButtonAs(const char *image)
{
    m_controls.play->setStyleSheet(threeStateLook(image));
}

void PlaybackToolBarBase::showVolumeButtonAs(const char *image)
{
    m_controls.volume->setStyleSheet(threeStateLook(image));
}

// Changes the bar's state and look and nothing more: the engine is not told, and playStatusChanged
// is not called. The pause picture goes with playing because the button shows what a click will
// do.
void PlaybackToolBarBase::setPlayStatus()
{
    if (m_options.playButtonTips)
        m_controls.play->setToolTip(QStringLiteral("播放"));
    m_playStatus = Playing;
    showPlayButtonAs(kPauseImage);
}

void PlaybackToolBarBase::setStopStatus()
{
    if (m_options.playButtonTips)
        m_controls.play->setToolTip(QStringLiteral("重播"));
    // From here a click on the button takes the branch that reopens the lesson, not the one that
    // resumes.
    m_playStatus = Ended;
    showPlayButtonAs(kReplayImage);
}

void PlaybackToolBarBase::on_pushButtonPlay_clicked()
{
    VideoEngineManager *engine = VideoEngineManager::getInstance();
    // Kept because m_playStatus has changed by the time the family is told at the end. The early
    // returns below skip that call, as the state is then unchanged.
    const int previous = m_playStatus;
    switch (m_playStatus) {
    case Playing:
        engine->pause();
        showPlayButtonAs(kPlayImage);
        m_playStatus = Paused;
        // The range watched up to the pause is closed and posted.
        if (m_options.pauseEndsRange)
            host()->endPlaybackProgress();
        break;
    case Paused:
        engine->play();
        showPlayButtonAs(kPauseImage);
        m_playStatus = Playing;
        if (m_options.pauseEndsRange) {
            // The next range starts where the player stands now. A negative time counts as 0,
            // since the cast to quint64 would turn it into a huge number.
            host()->setLastDuration(quint64(qMax<qint64>(0, playTime())));
            host()->beginReport(m_options.studyType);
        }
        break;
    case Ended:
        // A failed reopening leaves the state at Ended with the replay picture, so the student can
        // click again.
        if (!m_window->reopenLesson())
            return;
        showPlayButtonAs(kPauseImage);
        m_playStatus = Playing;
        // A replay runs from the beginning, so its first range starts at 0 and reporting begins
        // whatever pauseEndsRange says.
        host()->setLastDuration(0);
        host()->beginReport(m_options.studyType);
        break;
    default:
        return;
    }
    playStatusChanged(previous);
}

void PlaybackToolBarBase::playStatusChanged(int)
{
}

bool PlaybackToolBarBase::seekTo(float position)
{
    // Covers a missing player as well as a video whose length is not known yet; callers must not
    // move the start of the next range when this fails.
    const qint64 length = mediaLength();
    if (length <= 0)
        return false;
    VideoEngineManager::getInstance()->seekTo(position);
    return true;
}

void PlaybackToolBarBase::OnMouseClickPosition(int value)
{
    // Holds off setCurrentProgress until the release, so the player's progress does not pull the
    // handle from under the mouse.
    m_sliderPressed = true;
    const float position = float(value) / float(kSliderScale);
    // Appended before the seek, while the player's time still tells how far the student watched.
    // The next range's start is left to the release.
    host()->appendSection(host()->getLastDuration(), quint64(qMax<qint64>(0, playTime())));
    seekTo(position);
}

// The seek and the report are set up after the reopening has succeeded; on failure both stay
// untouched.
bool PlaybackToolBarBase::reopenAt(quint64 markMs)
{
    if (!m_window->reopenLesson())
        return false;
    // The window plays from a little before markMs once the video has loaded;
    // the reopened lesson is reported again from there.
    VideoEngineManager::getInstance()->setSeek(true, markMs);
    host()->beginReport(m_options.studyType);
    return true;
}

void PlaybackToolBarBase::OnMouseReleasedPosition(int value)
{
    m_sliderPressed = false;
    // The place released (for the slider its own value; a key's jump
    // brings the place it asks for).
    const int place = qBound(0, value, kSliderScale);
    m_controls.slider->setValue(place);
    const float position = float(place) / float(kSliderScale);
    // The lead-in is added because the reopened window starts that much before the time it is
    // given. Released at 250000 in a lesson of 3600000 ms, the start comes out at 900000 ms. The
    // window's total time is used as no video is open to ask.
    if (m_options.releaseReopens && VideoEngineManager::getInstance()->getPlayerStatus() != PlayerStatusOpen) {
        // No video open (after the end): the lesson opens again at that place.
        reopenAt(quint64(double(m_window->totalTime()) * double(position)) + PlaybackWindowCore::kMarkLeadInMs);
        return;
    }
    // The next range starts at the place released: 0.25 of 200000 ms is 50000. Without a
    // successful seek the old start stays.
    if (seekTo(position))
        host()->setLastDuration(quint64(float(mediaLength()) * position));
}

void PlaybackToolBarBase::onPlayButtonClicked(qulonglong shotTime)
{
    VideoEngineManager *engine = VideoEngineManager::getInstance();
    if (engine->getPlayerStatus() != PlayerStatusOpen) {
        reopenAt(shotTime);
        return;
    }
    // Cleared so that setCurrentProgress below moves the slider even if a press was still pending.
    m_sliderPressed = false;
    const qint64 length = mediaLength();
    if (length <= 0)
        return;
    // The range watched up to the jump is kept, as for a jump on the slider.
    host()->appendSection(host()->getLastDuration(), quint64(qMax<qint64>(0, playTime())));
    // The mark's time is limited to the length while still unsigned, then made signed so that
    // taking off the lead-in can go below zero. A mark nearer to the beginning than the lead-in
    // plays from 0; one at 70000 in a video of 60000 counts as 60000 before the lead-in is taken
    // off.
    const qint64 target =
        qBound<qint64>(0, qint64(qMin<qulonglong>(shotTime, qulonglong(length))) - PlaybackWindowCore::kMarkLeadInMs,
                       length);
    const float position = float(target) / float(length);
    // Moves the slider at once instead of waiting for the player's next progress.
    setCurrentProgress(quint64(double(kSliderScale) * double(position)));
    engine->seekTo(position);
    host()->setLastDuration(quint64(float(length) * position));
}

void PlaybackToolBarBase::on_pushButtonVolum_clicked()
{
    UserDataUtil &settings = UserDataUtil::Instance();
    VideoEngineManager *engine = VideoEngineManager::getInstance();
    if (m_controls.volume->isChecked()) {
        engine->setPlayerVolume(0);
        // Muting stores the state and leaves the stored volume alone, so the other branch can
        // bring the old loudness back.
        settings.setVlcVolumMute(kMuted);
        showVolumeButtonAs(kMutedImage);
    } else {
        engine->setPlayerVolume(settings.getVlcVolum());
        settings.setVlcVolumMute(kSoundOn);
        showVolumeButtonAs(kSoundOnImage);
    }
}

void PlaybackToolBarBase::on_pushButtonVolum_volumeButtonEnterEvent()
{
    ClassroomWindowRoads::showVolumePopUp(m_volumWidget, m_controls.volume, this);
}

void PlaybackToolBarBase::on_pushButtonFullscreen_clicked()
{
    // Goes through the virtual method, so a family's override catches the button and the mark
    // list's opening alike.
    requestBarsHidden();
}

void PlaybackToolBarBase::requestBarsHidden()
{
    emit pushButtonFullscreenClicked();
}

void PlaybackToolBarBase::on_pushButtonMarkList_clicked()
{
    PlaybackWindowCore *window = m_window;
    // The panel takes the window's full height at its right edge: in a window 1920 wide it starts
    // at 1920 - 323 = 1597.
    const QRect panel(window->width() - kMarkListWidth, 0, kMarkListWidth, window->height());
    ClassMark::Instance().show(
        window->playbackHost()->lessonId(), panel, window, [window] { window->onFullScreenButtonClicked(); },
        [this] { on_pushButtonFullscreen_clicked(); });
    // The panel's opening may have shown it; a hidden button stays hidden.
    if (!m_options.fullScreenButton)
        m_controls.fullScreen->hide();
}

void PlaybackToolBarBase::mouseMoveEvent(QMouseEvent *event)
{
    // Both receivers get a screen position, because the pop-up and the tip need not share the
    // toolbar's coordinates.
    const QPoint global = mapToGlobal(event->pos());
    m_controls.slider->hideTipPlus(global);
    m_volumWidget->hideWidget(global);
    QWidget::mouseMoveEvent(event);
}

void PlaybackToolBarBase::showEvent(QShowEvent *event)
{
    // Qt drops repaint requests for a window it does not count as mapped, so the mark is set by
    // hand before the usual handling.
    setAttribute(Qt::WA_Mapped);
    QWidget::showEvent(event);
}
