/*
 * Offers a single constant table of the shared cloud's create and destroy functions.
 */
#include "trtcentries.h"

const trtc::Entries *trtc_entries(void)
{
    static const trtc::Entries entries{&trtc::sharedCloud, &trtc::destroySharedCloud};
    return &entries;
}
