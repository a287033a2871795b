#include "medialoader.h"

#include "medialoaderlogging.h"

#include <QLibrary>

#include <atomic>
#include <type_traits>

#pragma GCC diagnostic ignored "-Wdeprecated-declarations"

namespace medialoader {

namespace {

// What a function of a library that could not be loaded does: nothing, and answers
// null, 0 or false, which every caller already takes as a failure.
template <typename Function>
struct Failing;
template <typename Result, typename... Arguments>
struct Failing<Result (*)(Arguments...)>
{
    static Result call(Arguments...) { return Result(); }
};

// Calls visit(slot, name) for each function of a table.
template <typename Visit>
void forEachSlot(VlcFunctions &t, Visit &&visit)
{
#define MEDIALOADER_VISIT(name) visit(t.name, #name);
    MEDIALOADER_VLC_FUNCTIONS(MEDIALOADER_VISIT)
}

template <typename Visit>
void forEachSlot(FfmpegFunctions &t, Visit &&visit)
{
    MEDIALOADER_FFMPEG_FUNCTIONS(MEDIALOADER_VISIT)
#undef MEDIALOADER_VISIT
}

// Loads `fileName` and fills `table`; true when every function was found. A library
// that lacks any of them is not used at all: a half-filled table would let a caller
// open what it then cannot read or close.
template <typename Table>
bool load(const char *fileName, Table &table)
{
    QLibrary library(QString::fromLatin1(fileName));
    if (!library.load()) {
        qCWarning(lcMedialoader).noquote() << "cannot load" << fileName << ":" << library.errorString();
    } else {
        bool complete = true;
        forEachSlot(table, [&](auto &slot, const char *name) {
            slot = reinterpret_cast<std::decay_t<decltype(slot)>>(library.resolve(name));
            complete = complete && slot;
        });
        // The library stays loaded: QLibrary unloads only when asked.
        if (complete)
            return true;
        qCWarning(lcMedialoader) << fileName << "lacks functions the players call: not used";
    }
    forEachSlot(table, [](auto &slot, const char *) { slot = &Failing<std::decay_t<decltype(slot)>>::call; });
    return false;
}

std::atomic<bool> g_vlcLoaded{false};
std::atomic<bool> g_ffmpegLoaded{false};

} // namespace

const VlcFunctions &vlc()
{
    static const VlcFunctions functions = [] {
        VlcFunctions table{};
        g_vlcLoaded = load(MEDIALOADER_LIBVLC, table);
        return table;
    }();
    return functions;
}

const FfmpegFunctions &ffmpeg()
{
    static const FfmpegFunctions functions = [] {
        FfmpegFunctions table{};
        g_ffmpegLoaded = load(MEDIALOADER_AVFORMAT, table);
        return table;
    }();
    return functions;
}

bool vlcLoaded()
{
    return g_vlcLoaded.load();
}

bool ffmpegLoaded()
{
    return g_ffmpegLoaded.load();
}

} // namespace medialoader
