/*
 * Loads the marks of a recorded lesson onto its slider, once per loader. Plain marks and the card
 * and envelope list come from two separate requests, and the options decide how much of the second
 * is used.
 */
#include "playbackmarkloader.h"

#include "appproperties.h"
#include "interactionmanager.h"
#include "markslider.h"
#include "playbackmarks.h"
#include "rtcmanager.h"

void PlaybackMarkLoader::load(MarkSlider *slider, qint64 lessonId, qint64 lengthMs, int width, bool withMarks)
{
    if (m_loaded || !slider || lengthMs <= 0)
        return;
    // Set before the requests, so a failed fetch is not tried again by later calls.
    m_loaded = true;
    InteractionManager *interaction = RtcManager::getInstance()->getInteractionManager();
    slider->clearMarks();
    if (!m_options.markListUnused)
        interaction->clearEnvelopeIdList();

    if (withMarks) {
        QList<PlaybackMark> marks;
        if (PlaybackMarks::fetchMarks(lessonId, &marks))
            PlaybackMarks::place(slider, marks, lengthMs, width);
    }
    if (!m_options.markList)
        return;
    PlaybackMarkList list;
    // The list is requested before the option is checked, so the request goes out even when its
    // result will not be used.
    if (!PlaybackMarks::fetchMarkList(lessonId, &list) || m_options.markListUnused)
        return;
    if (list.hasLiveRoomId)
        AppProperties::liveRoomId.set(list.liveRoomId);
    for (const QString &id : qAsConst(list.openEnvelopeIds))
        interaction->addRedEnvelopeId(id);
    PlaybackMarks::place(slider, list.cards, lengthMs, width);
    PlaybackMarks::place(slider, list.envelopes, lengthMs, width);
}
