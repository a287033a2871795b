// The enter-live reply as the live-room opener and the frame's course entry
// take it in: the foundation parser turns it into the reply map, and the one
// spread writes it over the application properties, the class state and the
// real-time wrapper's room data, on the three-split road (the opener's game
// data first, also for a refused reply) or the whole-body road, with the
// student's fields where each program keeps them. Nothing of it may fault, and
// the two user lists the parser hands over are freed whatever the reply held.
//
// An input: one byte choosing the road and the program, then the reply's bytes.

#include "fuzzapp.h"
#include "fuzzinput.h"
#include "fuzztarget.h"

#include "enterlivegamedata.h"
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
    const int choice = input.takeChoice(4);
    const LiveRoad road = choice % 2 == 0 ? LiveRoad::ThreeSplit : LiveRoad::WholeBody;
    const bool frame = choice >= 2;
    const QByteArray replyBytes = input.takeRest();
    const int listsBefore = JsonUtil::liveMapListCount();
    {
        EnterLiveReply reply;
        JsonUtil::enterLive(replyBytes, reply.map());
        if (road == LiveRoad::ThreeSplit && !frame)
            spreadEnterLiveGameData(reply);
        if (!reply.refused()) {
            EnterLiveSpread::Options options;
            options.road = road;
            if (frame) {
                options.student = EnterLiveSpread::Student::Properties;
                options.imIdentity = false;
            }
            EnterLiveSpread::spreadRoomData(reply, options);
        }
    }
    FUZZ_CHECK(JsonUtil::liveMapListCount() == listsBefore, "a user list of the reply leaks");
    FuzzApp::settle();
    return 0;
}
