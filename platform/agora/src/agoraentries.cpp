/*
 * Hands out one static table holding the two creation functions.
 */
#include "agoraentries.h"

const agora::Entries *agora_entries(void)
{
    static const agora::Entries entries{&agora::rtc::createAgoraRtcEngine, &agora::rtm::createRtmService};
    return &entries;
}
