/*
 * Replays a lesson's recorded chat on the flying layer it inherits. start asks for the record,
 * readReply sorts it by second into m_bySecond, and each playback position that reaches onSecond
 * launches the messages that have come due since m_lastSecond. On every step flightMoved cuts the
 * window down to the bands behind the messages and hides it when there are none. bandOf gives the
 * geometry for the mask, the cached pictures and the painting, so the three must go on using it
 * together.
 */
#include "danmuplayback.h"

#include "appproperties.h"
#include "componentslogging.h"
#include "danmusettingspanel.h"
#include "httputil.h"
#include "jsonutil.h"
#include "seethroughwindows.h"

#include <QCheckBox>
#include <QFontMetrics>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPaintEvent>
#include <QPainter>

namespace {

const QColor kBandColor(0, 0, 0, 150);
constexpr int kBandRadius = 8;

} // namespace

DanmuPlayBack::DanmuPlayBack(const QRect &rect, QWidget *parent, QAbstractButton *settingsButton)
    : DanmuLive(rect, parent, settingsButton)
{
    setObjectName(QStringLiteral("DanmuPlayBack"));
    // Its shape already lets only the messages' bands through.
    SeeThroughWindows::leaveAlone(this);
    connect(this, &DanmuPlayBack::sigUpdateDanmuPlayBackData, this, &DanmuPlayBack::onSecond);
    settingsPanel()->addLectureOnlyChoice(false);
    connect(settingsPanel(), &DanmuSettingsPanel::lectureOnlyChanged, this,
            [this](bool lectureOnly) { setShowMessage(lectureOnly ? LectureMessages : AllMessages); });
}

DanmuPlayBack::~DanmuPlayBack() = default;

// True means that the request went out, not that messages are there: barrageLoaded reports those
// later. On false the layer is left running, but empty.
bool DanmuPlayBack::start(qint64 lessonId, bool show)
{
    // Every start reads the lesson again; a reply to an earlier one is dropped.
    const quint64 generation = ++m_generation;
    m_lessonId = lessonId;
    m_showLayer = show;
    m_loaded = false;
    m_bySecond.clear();
    m_messageCount = 0;
    // No second has been launched yet, so the first position reported plays only its own messages,
    // wherever in the lesson it lies.
    m_lastSecond = -1;
    // Clears the flight of the lesson before and lifts a pause left over from it, so that the new
    // one starts moving.
    DanmuLive::stop(true);
    setFlightHeld(false);
    // Shown by the flight itself, once something flies.
    DanmuLive::start(false);

    const QString url = AppProperties::playbackBarrageUrl.get();
    if (url.isEmpty()) {
        qCWarning(lcComponents) << "DanmuPlayBack: no address for the recorded barrage";
        return false;
    }
    HttpUtil::Request request;
    request.url = HttpUtil::appendQuery(url, {{QStringLiteral("lesson_id"), QString::number(lessonId)}});
    request.maxReplyBytes = kMaxReplyBytes;
    HttpUtil::getInstance()->executeAsync(request, this, [this, generation](const HttpUtil::Response &response) {
        readReply(generation, response.result, response.body);
    });
    return true;
}

// A failed request and an unreadable reply end alike, with barrageLoaded(0). m_loaded is set in
// both cases: it says that the answer came, not that it was good.
void DanmuPlayBack::readReply(quint64 generation, int result, const QByteArray &reply)
{
    if (generation != m_generation)
        return;
    m_loaded = true;
    QList<QVariantMap> messages;
    if (result != HttpUtil::Ok || !JsonUtil::getPlaybackBarrage(reply, &messages)) {
        qCWarning(lcComponents).noquote() << "DanmuPlayBack: the recorded barrage could not be read:"
                                          << HttpUtil::resultName(result);
        emit barrageLoaded(0);
        return;
    }
    for (const QVariantMap &message : qAsConst(messages)) {
        // Handed to the layer as the chat page's form, so that a text that
        // looks like JSON is still only text.
        const QJsonObject form{{QStringLiteral("content"), message.value(QStringLiteral("content")).toString()},
                               {QStringLiteral("messageType"), message.value(QStringLiteral("messageType")).toInt()}};
        // Messages of the same second share one list and keep the order of the reply.
        m_bySecond[message.value(QStringLiteral("second")).toInt()].append(
            QString::fromUtf8(QJsonDocument(form).toJson(QJsonDocument::Compact)));
    }
    m_messageCount = messages.size();
    emit barrageLoaded(m_messageCount);
}

bool DanmuPlayBack::stop(bool clear)
{
    DanmuLive::stop(clear);
    return true;
}

void DanmuPlayBack::pause()
{
    setFlightHeld(true);
}

void DanmuPlayBack::play()
{
    setFlightHeld(false);
}

void DanmuPlayBack::setShowMessage(int type)
{
    // Checked before the cast below, so that no other number becomes a MessageType.
    if (type != AllMessages && type != LectureMessages)
        return;
    DanmuLive::setShowMessage(MessageType(type));
    if (QCheckBox *box = settingsPanel()->lectureOnlyBox()) {
        // Without the blocker the box would report this change through lectureOnlyChanged, which
        // leads back into this method.
        const QSignalBlocker quiet(box);
        box->setChecked(type == LectureMessages);
    }
}

void DanmuPlayBack::setLayoutMapped()
{
    DanmuLive::setLayoutMapped();
    if (isVisible())
        raise();
}

void DanmuPlayBack::onSecond(int seconds, bool)
{
    // The same second may be reported several times; its messages must fly only once.
    if (seconds < 0 || seconds == m_lastSecond)
        return;
    // A small step forward makes up the seconds between: from 10 to 12, with kCatchUpSeconds at
    // least 2, seconds 11 and 12 are launched. A step back or a longer jump is taken as a seek and
    // launches only the second arrived at, not a flood of everything skipped.
    if (m_lastSecond < 0 || seconds < m_lastSecond || seconds - m_lastSecond > kCatchUpSeconds) {
        launchSecond(seconds);
    } else {
        for (int second = m_lastSecond + 1; second <= seconds; ++second)
            launchSecond(second);
    }
    m_lastSecond = seconds;
}

void DanmuPlayBack::launchSecond(int second)
{
    const auto found = m_bySecond.constFind(second);
    if (found == m_bySecond.constEnd())
        return;
    for (const QString &message : *found)
        emit sigAppendDanmuData(message);
}

// The text begins kBandMargin from the band's left edge and kBandMargin / 2 from its top;
// pictureOf draws with the same offsets. x is cut to whole pixels, so mask and picture land on the
// same place.
QRect DanmuPlayBack::bandOf(const Flying &message) const
{
    const QFontMetrics metrics(font());
    return QRect(int(message.x) - kBandMargin, message.lane * kLaneHeight + kTextTop - kBandMargin / 2,
                 message.width + 2 * kBandMargin, metrics.height() + kBandMargin);
}

QPixmap DanmuPlayBack::pictureOf(const Flying &message)
{
    // readMessage has reduced the text to one line, so the line break cannot occur in it and keeps
    // text and colour apart. Equal messages share one picture.
    const QString key = message.text + QLatin1Char('\n') + message.color.name(QColor::HexArgb);
    const auto found = m_pictures.constFind(key);
    if (found != m_pictures.constEnd())
        return *found;
    // Drawn once while the message flies; each frame only places it.
    const QRect band = bandOf(message);
    const qreal ratio = devicePixelRatioF();
    // The picture is made in device pixels: at a ratio of 2 a band of 100 by 30 gets 200 by 60
    // pixels, still drawn as 100 by 30.
    QPixmap picture(band.size() * ratio);
    picture.setDevicePixelRatio(ratio);
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(kBandColor);
    painter.drawRoundedRect(QRect(QPoint(0, 0), band.size()), kBandRadius, kBandRadius);
    const QFontMetrics metrics(font());
    paintText(painter, QPointF(kBandMargin, kBandMargin / 2 + metrics.ascent()), message.text, message.color);
    painter.end();
    m_pictures.insert(key, picture);
    return picture;
}

void DanmuPlayBack::flightMoved()
{
    QRegion bands;
    for (const Flying &message : flying())
        bands += bandOf(message);
    // Parts beyond the layer are cut off, so a message that is wholly outside does not keep it
    // shown.
    bands &= rect();
    // Pictures of messages gone are dropped once they outnumber those flying.
    if (m_pictures.size() > 2 * flying().size() + 8) {
        QHash<QString, QPixmap> kept;
        for (const Flying &message : flying()) {
            const QString key = message.text + QLatin1Char('\n') + message.color.name(QColor::HexArgb);
            if (m_pictures.contains(key))
                kept.insert(key, m_pictures.value(key));
        }
        m_pictures.swap(kept);
    }
    // Taken before m_shown is overwritten, because the places the messages have just left need
    // repainting as well.
    const QRegion changed = bands | m_shown;
    if (bands.isEmpty()) {
        // Nothing flies: nothing of the layer shows (an empty shape would be none at all).
        m_shown = QRegion();
        hide();
        return;
    }
    if (bands != m_shown) {
        m_shown = bands;
        setMask(bands);
    }
    const QWidget *window = parentWidget() ? parentWidget()->window() : nullptr;
    // The layer was hidden when the last message left, so this is where it comes back, provided
    // that showing was asked for and the window below is itself visible.
    if (!isVisible() && m_showLayer && isRunning() && window && window->isVisible()) {
        show();
        raise();
    }
    // Only where messages were or are now.
    update(changed);
}

void DanmuPlayBack::paintEvent(QPaintEvent *event)
{
    QPainter painter(this);
    painter.setClipRegion(event->region());
    painter.setOpacity(opacityPercent() / 100.0);
    for (const Flying &message : flying()) {
        const QRect band = bandOf(message);
        // Messages outside the region to repaint are skipped, and no picture is made for them.
        if (event->region().intersects(band))
            painter.drawPixmap(band.topLeft(), pictureOf(message));
    }
}
