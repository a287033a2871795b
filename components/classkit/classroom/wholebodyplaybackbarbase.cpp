/*
 * Turns play-state changes and barrage clicks on the recorded lesson's toolbar into one-entry
 * commands for the window. The constructor fills the form, hands its controls to the shared strip
 * and restores the stored barrage switch without sending a command, so the window reads
 * barrageOn() itself when a lesson opens. After that the handlers and the overrides of the shared
 * strip go through emitCommand, which settles who frees the map.
 */
#include "wholebodyplaybackbarbase.h"

#include "userdatautil.h"

#include <QMetaMethod>

const char WholeBodyPlaybackBarBase::kPlayStatusKey[] = "PlayStatus";
const char WholeBodyPlaybackBarBase::kPauseValue[] = "Pause";
const char WholeBodyPlaybackBarBase::kContinueValue[] = "Continue";
const char WholeBodyPlaybackBarBase::kPlayValue[] = "Play";
const char WholeBodyPlaybackBarBase::kBarrageKey[] = "danmu";
const char WholeBodyPlaybackBarBase::kOpenValue[] = "open";
// Both the command's value and the stored setting's, so changing it would make switches already
// stored as off read as on.
const char WholeBodyPlaybackBarBase::kCloseValue[] = "close";
const char WholeBodyPlaybackBarBase::kMessageTypeKey[] = "messageType";
const char WholeBodyPlaybackBarBase::kTypeKey[] = "type";
const char WholeBodyPlaybackBarBase::kBarsHiddenValue[] = "pushButtonFullScreen_clicked";
const char WholeBodyPlaybackBarBase::kBarrageStateSetting[] = "playbackBarrageState";

namespace {

// One arg() call fills each %1, so open gives barrageOpen.png at rest and barrageOpenHover.png for
// both hover and press.
QString barrageLook(bool open)
{
    const QLatin1String image(open ? "barrageOpen" : "barrageClose");
    return QStringLiteral("QPushButton{border:0px;border-image: url(:/vureZiruroDedozoz/Resources/images/toolbar/%1.png);}"
                          "QPushButton:hover{border-image: url(:/vureZiruroDedozoz/Resources/images/toolbar/%1Hover.png);}"
                          "QPushButton:pressed{border-image: url(:/vureZiruroDedozoz/Resources/images/toolbar/%1Hover.png);}")
        .arg(image);
}

} // namespace

WholeBodyPlaybackBarBase::WholeBodyPlaybackBarBase(PlaybackWindowCore *window, const Options &options)
    : PlaybackToolBarBase(window, options)
{
    // Must come first: the controls attached next, and the buttons used below, exist only once the
    // form is built.
    setupUi(this);
    attachControls(controlsOf<Ui::WholeBodyScreenPlaybackToolbarWidget>(*this));

    // The switch as the student left it; without a stored state it is on.
    if (UserDataUtil::Instance().getValue(QLatin1String(kBarrageStateSetting)).toString() == QLatin1String(kCloseValue)) {
        // setChecked does not emit clicked, so restoring the state neither sends a command nor
        // writes the setting again; the look has to be set by hand.
        pushButtonBarrage->setChecked(false);
        showBarrageAs(false);
        // The settings of a closed barrage have nothing to set.
        pushButtonDanmuPlayBackSetting->hide();
    }

    if (!options.fullScreenButton) {
        // The hidden button leaves no gap at the row's end.
        horizontalSpacer_7->changeSize(0, 0, QSizePolicy::Minimum, QSizePolicy::Minimum);
        // A spacer's changeSize takes effect only once the layout is invalidated.
        horizontalSpacer_7->invalidate();
        horizontalLayout->invalidate();
        pushButtonFullscreen->hide();
    }
}

WholeBodyPlaybackBarBase::~WholeBodyPlaybackBarBase() = default;

bool WholeBodyPlaybackBarBase::barrageOn() const
{
    return pushButtonBarrage->isChecked();
}

void WholeBodyPlaybackBarBase::showBarrageAs(bool open)
{
    pushButtonBarrage->setStyleSheet(barrageLook(open));
}

void WholeBodyPlaybackBarBase::emitCommand(const char *key, const QVariant &value)
{
    auto *command = new QVariantMap{{QLatin1String(key), value}};
    // The receiver owns the command; nobody listening, nobody frees it but us.
    static const QMetaMethod changed = QMetaMethod::fromSignal(&WholeBodyPlaybackBarBase::wholeBodyVideoToolbarWidgetChanged);
    if (!isSignalConnected(changed)) {
        delete command;
        return;
    }
    // The map may already be deleted when this returns, so it must not be touched afterwards.
    emit wholeBodyVideoToolbarWidgetChanged(command);
}

void WholeBodyPlaybackBarBase::playStatusChanged(int previous)
{
    // The status before the change picks the command: leaving Playing sends "Pause", leaving
    // Paused sends "Continue", and leaving Ended sends "Play", on which the window starts the
    // barrage afresh.
    switch (previous) {
    case Playing:
        emitCommand(kPlayStatusKey, QLatin1String(kPauseValue));
        break;
    case Paused:
        emitCommand(kPlayStatusKey, QLatin1String(kContinueValue));
        break;
    case Ended:
        emitCommand(kPlayStatusKey, QLatin1String(kPlayValue));
        break;
    default:
        break;
    }
}

void WholeBodyPlaybackBarBase::on_pushButtonBarrage_clicked(bool)
{
    const bool open = pushButtonBarrage->isChecked();
    showBarrageAs(open);
    const QLatin1String state(open ? kOpenValue : kCloseValue);
    emitCommand(kBarrageKey, state);
    UserDataUtil::Instance().setValue(QLatin1String(kBarrageStateSetting), QString(state));
}

void WholeBodyPlaybackBarBase::on_pushButtonLectureBarrage_clicked()
{
    const bool open = pushButtonBarrage->isChecked();
    showBarrageAs(open);
    // The number reaches the window as text: 1 is compared as "1" and selects lecture messages, 0
    // as "0" and selects all messages.
    emitCommand(kMessageTypeKey, open ? 1 : 0);
}

void WholeBodyPlaybackBarBase::requestBarsHidden()
{
    emitCommand(kTypeKey, QLatin1String(kBarsHiddenValue));
}
