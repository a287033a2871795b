/*
 * Asks the student to join on the microphone and lets one invitation have at most one answer.
 * invite() sets the mode, the texts and the countdown and shows the dialog; from then on the
 * buttons, their keys and the timer compete. Whichever comes first calls finishCountdown(), which
 * sets m_answered, and the others return at once. In single mode the answer is one command through
 * RtcManager; in multiple mode accepting raises the hand, which also sends a web request whose
 * reply may bring a credit tip and a responder id.
 */
#include "interactiveinviteddialog.h"

#include "appproperties.h"
#include "classmanager.h"
#include "classroomscreen.h"
#include "credittipui.h"
#include "httputil.h"
#include "interactionmanager.h"
#include "jsonutil.h"
#include "popuptiming.h"
#include "rtcmanager.h"
#include "signalcommand.h"
#include "classkitlogging.h"
#include "studentprofile.h"
#include "toast.h"

#include <QAction>
#include <QHideEvent>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTimerEvent>
#include <QUrl>

namespace {

const char kCount[] = "count";
const int kKeyClickMs = 100;

InteractionManager *interaction()
{
    return RtcManager::getInstance()->getInteractionManager();
}

void setLinkStatus(VideoInteractiveStatus status)
{
    if (InteractionManager *manager = interaction())
        manager->setVideoInteractiveStatus(status);
}

// The three-argument arg() fills all places in one pass, so a "%2" inside an inserted text stays
// as it is. Escaping keeps characters such as "<" from being read as markup.
QString invitationText(const QString &opening, const QString &media, const QString &closing)
{
    return QStringLiteral("<html><head/><body style=\" font-family:'SimSun'; font-size:9pt;\"><p>"
                          "<span style=\" font-size:14pt;\">%1</span>"
                          "<span style=\" font-size:14pt; color:#0082f5;\">%2</span>"
                          "<span style=\" font-size:14pt;\">%3</span></p></body></html>")
        .arg(opening.toHtmlEscaped(), media.toHtmlEscaped(), closing.toHtmlEscaped());
}

} // namespace

InteractiveInvitedDialog::InteractiveInvitedDialog(QWidget *parent) : QDialog(parent)
{
    setupUi(this);
    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
    setAttribute(Qt::WA_TranslucentBackground);
    m_speakMode = SpeakModeSingle;
    setFixedSize(ClassroomScreen::geometry().size());
    // Escape is taken before the dialog's own handling: it refuses, not just hides.
    addKeyAction(QStringLiteral("&returnAction"), QKeySequence(Qt::Key_Return), pushButtonDone);
    addKeyAction(QStringLiteral("&enterAction"), QKeySequence(Qt::Key_Enter), pushButtonDone);
    addKeyAction(QStringLiteral("&escAction"), QKeySequence(Qt::Key_Escape), pushButtonClose);
}

InteractiveInvitedDialog::~InteractiveInvitedDialog() = default;

// setSpeakMode() first writes a caption of 10 seconds, so setTimeout() has to follow it to show
// the real number. A second call while the dialog is open re-arms it for the new invitation, and
// no command goes out for the earlier one.
void InteractiveInvitedDialog::invite(SpeakMode mode, int mediaKind, int seconds)
{
    setSpeakMode(mode);
    const bool voice = mediaKind == MediaTypeAudio;
    const bool video = mediaKind == MediaTypeAudioVideo;
    if ((voice || video) && (mode == SpeakModeSingle || mode == SpeakModeMultiple)) {
        const QString media = voice ? QStringLiteral("语音互动") : QStringLiteral("视频互动");
        setTitle(voice ? QStringLiteral("语音互动邀请") : QStringLiteral("视频互动邀请"));
        if (mode == SpeakModeSingle)
            setText(invitationText(QStringLiteral("老师正在邀请您进行【"), media,
                                   QStringLiteral("】同意后即可与老师交流啦")));
        else
            setText(invitationText(QStringLiteral("老师正在发起【"), media,
                                   QStringLiteral("】邀请，快来积极举手参加吧")));
    }
    setTimeout(seconds);
    setFixedSize(ClassroomScreen::geometry().size());
    show();
}

void InteractiveInvitedDialog::addKeyAction(const QString &text, const QKeySequence &key, QAbstractButton *button)
{
    auto *action = new QAction(text, this);
    action->setObjectName(text);
    action->setShortcut(key);
    action->setAutoRepeat(false);
    connect(action, &QAction::triggered, button, [button]() { button->animateClick(kKeyClickMs); });
    addAction(action);
}

void InteractiveInvitedDialog::setCancelText(int seconds)
{
    if (m_speakMode == SpeakModeSingle || m_speakMode == SpeakModeMultiple)
        pushButtonCancle->setText(QStringLiteral("%1(%2s)").arg(QStringLiteral("取消")).arg(seconds));
}

void InteractiveInvitedDialog::setSpeakMode(SpeakMode mode)
{
    m_speakMode = mode;
    if (mode == SpeakModeSingle) {
        setCancelText(10);
        pushButtonDone->setText(QStringLiteral("同意"));
    } else if (mode == SpeakModeMultiple) {
        setCancelText(10);
        pushButtonDone->setText(QStringLiteral("举手"));
    }
}

void InteractiveInvitedDialog::setTitle(const QString &title)
{
    labelTitle->setText(title);
}

void InteractiveInvitedDialog::setText(const QString &html)
{
    textBrowser->setHtml(html);
}

// Clearing m_answered is what makes the buttons work again after the previous invitation. With 0
// seconds the first tick already refuses.
void InteractiveInvitedDialog::setTimeout(int seconds)
{
    m_answered = false;
    setProperty(kCount, seconds);
    PopupTiming::startObjectTimer(this, PopupTiming::Interval::CountdownStep);
    qCDebug(lcClasskit) << "InteractiveInvitedDialog 启动一个定时器";
    setCancelText(seconds);
}

// Runs twice for an ordinary answer: from the button or the timer, and again from hideEvent() when
// hide() follows. m_answered also turns true for a dialog hidden without an answer.
void InteractiveInvitedDialog::finishCountdown()
{
    m_answered = true;
    PopupTiming::killObjectTimer(this);
}

void InteractiveInvitedDialog::timerEvent(QTimerEvent *event)
{
    if (!PopupTiming::isObjectTimer(this, event)) {
        QDialog::timerEvent(event);
        return;
    }
    // With 3 seconds the ticks show 3, 2 and 1 and store 2, 1 and 0; the fourth tick finds 0 and
    // refuses. The first tick thus repeats the number setTimeout() has shown.
    const int count = property(kCount).toInt();
    if (count > 0) {
        setCancelText(count);
        setProperty(kCount, count - 1);
        return;
    }
    if (m_answered)
        return;
    // The expiry refuses in both modes.
    if (m_speakMode == SpeakModeSingle)
        qCInfo(lcClasskit) << "单人邀请连麦超时已拒绝";
    else
        qCInfo(lcClasskit) << "多人抢麦超时未举手已拒绝";
    // Done before the command goes out, so a click still under way finds m_answered set and sends
    // nothing. Unlike refuse(), the expiry sends the refusal in multiple mode too and leaves the
    // link status alone.
    finishCountdown();
    RtcManager::getInstance()->rejectInteraction(SignalCommand::refuseInvitation(m_program->profile()));
    if (m_speakMode == SpeakModeSingle)
        Toast::showToast(20, QStringLiteral("你已拒绝连麦"), nullptr);
    hide();
}

void InteractiveInvitedDialog::on_pushButtonClose_clicked()
{
    refuse();
}

void InteractiveInvitedDialog::on_pushButtonCancle_clicked()
{
    refuse();
}

void InteractiveInvitedDialog::refuse()
{
    // A key's click arrives 100 ms after the key, through animateClick(). If the countdown expires
    // in that time, this test drops the late click instead of sending a second answer.
    if (m_answered)
        return;
    finishCountdown();
    hide();
    const StudentProfile profile = m_program->profile();
    if (m_speakMode == SpeakModeSingle) {
        RtcManager::getInstance()->rejectInteraction(SignalCommand::refuseInvitation(profile));
        Toast::showToast(20, QStringLiteral("你已拒绝连麦"), nullptr);
    } else {
        setLinkStatus(VideoInteractiveNone);
        RtcManager::getInstance()->cancleHandsUp(SignalCommand::cancelHandUp(profile));
    }
}

void InteractiveInvitedDialog::on_pushButtonDone_clicked()
{
    if (m_answered)
        return;
    finishCountdown();
    hide();
    if (m_speakMode == SpeakModeSingle) {
        // The client's profile carries the student's Tencent RTC id on both vendors.
        RtcManager::getInstance()->agreeInteraction(m_program->acceptanceCommand());
        setLinkStatus(VideoInteractiveOnMic);
    } else {
        raiseHand();
    }
}

// The id is encoded so that "a&b" travels as "?id=a%26b" and cannot begin another parameter. The
// endpoint must come without a query of its own.
QString InteractiveInvitedDialog::handUpUrl(const QString &endpoint, const QString &interactionId)
{
    return endpoint + QStringLiteral("?id=") + QString::fromLatin1(QUrl::toPercentEncoding(interactionId));
}

QByteArray InteractiveInvitedDialog::handUpBody(const QString &liveRoomId, const QString &interactionId)
{
    // The keys' alphabetical order is the order the service expects.
    const QJsonObject body{
        {QStringLiteral("liveRoomId"), liveRoomId},
        {QStringLiteral("name"), QString()},
        {QStringLiteral("portrait"), QString()},
        {QStringLiteral("responderId"), interactionId},
    };
    // For room "7" and id "42" this gives
    // {"liveRoomId":"7","name":"","portrait":"","responderId":"42"}. QJsonObject sorts its keys
    // itself, so renaming a key can move it, whatever its place in the list above.
    return QJsonDocument(body).toJson(QJsonDocument::Compact);
}

void InteractiveInvitedDialog::raiseHand()
{
    // The manager may be null: the hand is then raised for audio and video with an empty
    // interaction id.
    InteractionManager *manager = interaction();
    const MediaType media = manager ? manager->getMediaType() : MediaTypeAudioVideo;
    const QString interactionId = manager ? manager->getInteractionId() : QString();
    if (manager)
        manager->setInitiativeHandUp(true);
    RtcManager::getInstance()->handsUp(SignalCommand::handUp(m_program->profile(), media, m_program->commandForm()));

    // The reply is the return value, so the lines below wait for the request. The command to the
    // teacher has been handed over before it.
    const QByteArray reply = HttpUtil::getInstance()->handUp(
        handUpUrl(AppProperties::handUpUrl.get(), interactionId),
        handUpBody(AppProperties::liveRoomId.get(), interactionId), false);
    qCInfo(lcClasskit) << "请求举手结果:" << QString::fromUtf8(reply);

    QMap<QString, QVariant> answer;
    // Fields missing from the answer read as 0 and as empty text: no tip is shown, userResponderId
    // is overwritten with an empty string, and the status still becomes hand-up.
    JsonUtil::hangUp(&reply, &answer);
    const int credit = answer.value(QStringLiteral("rewardCreditPoint")).toInt();
    const QString title = answer.value(QStringLiteral("rewardPromptTitle")).toString();
    const LiveMode mode = ClassManager::getInstance()->getLiveMode();
    if (credit > 0 && !title.isEmpty()
        && (mode == LiveModeThreeSplitStrip || mode == LiveModeThreeSplitInteraction))
        CreditTipUi::showForAnimation(parentWidget(), title, credit); // over its three-split window
    AppProperties::userResponderId.set(answer.value(QStringLiteral("userResponderId")).toString());
    setLinkStatus(VideoInteractiveHandUp);
}

void InteractiveInvitedDialog::showEvent(QShowEvent *event)
{
    qCDebug(lcClasskit) << "InteractiveInvitedDialog::showEvent";
    qCDebug(lcClasskit) << "显示同意窗口";
    QDialog::showEvent(event);
}

// A spontaneous hide event comes from the window system, for example on minimising; the countdown
// then goes on and can still refuse.
void InteractiveInvitedDialog::hideEvent(QHideEvent *event)
{
    // Hidden without an answer: the teacher withdrew the invitation or the
    // round ended, so the expiry must not refuse it afterwards.
    if (!event->spontaneous())
        finishCountdown();
    QDialog::hideEvent(event);
}
