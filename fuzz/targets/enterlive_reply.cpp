// The enter-live reply as the live-room opener takes it in: the foundation
// parser turns it into the reply map, and the spread writes it over the
// application properties, the class state and the real-time wrapper's room
// data, on the three-split road (game data first, also for a refused reply)
// or the whole-body road. Nothing of it may fault, and the two user lists the
// parser hands over are freed whatever the reply held.
//
// An input: one byte choosing the road, then the reply's bytes.

#include "fuzzapp.h"
#include "fuzzinput.h"
#include "fuzztarget.h"

#include "enterlivespread.h"
#include "jsonutil.h"
#include "tempappenvironment.h"

int LLVMFuzzerInitialize(int *, char ***)
{
    FuzzApp::start(TAMSO_FUZZ_TARGET, FuzzApp::Kind::Widgets);
    JsonUtil::registerMetaTypes();
    return 0;
}

int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    TempAppEnvironment folder;
    FUZZ_CHECK(folder.isValid(), "no application folder");
    FuzzInput input(data, size);
    const LiveRoad road = input.takeChoice(2) == 0 ? LiveRoad::ThreeSplit : LiveRoad::WholeBody;
    const QByteArray replyBytes = input.takeRest();
    const int listsBefore = JsonUtil::liveMapListCount();
    {
        EnterLiveReply reply;
        JsonUtil::enterLive(replyBytes, reply.map());
        if (road == LiveRoad::ThreeSplit)
            spreadEnterLiveGameData(reply);
        if (!reply.refused())
            spreadEnterLiveRoomData(reply, road);
    }
    FUZZ_CHECK(JsonUtil::liveMapListCount() == listsBefore, "a user list of the reply leaks");
    FuzzApp::settle();
    return 0;
}
