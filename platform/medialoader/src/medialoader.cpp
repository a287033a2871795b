#include "medialoader.h"

#include "medialoaderlogging.h"

#include <QLibrary>

#include <atomic>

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

template <typename Function>
bool resolve(QLibrary &library, Function &slot, const char *name)
{
    slot = library.isLoaded() ? reinterpret_cast<Function>(library.resolve(name)) : nullptr;
    if (slot)
        return true;
    slot = &Failing<Function>::call;
    return false;
}

// Loads `fileName` and fills `table` through `fill`; true when every function was found.
template <typename Table, typename Fill>
bool load(const char *fileName, Table &table, Fill &&fill)
{
    QLibrary library(QString::fromLatin1(fileName));
    if (!library.load())
        qCWarning(lcMedialoader).noquote() << "cannot load" << fileName << ":" << library.errorString();
    bool complete = library.isLoaded();
    fill(library, table, complete);
    if (library.isLoaded() && !complete)
        qCWarning(lcMedialoader) << fileName << "lacks functions the players call";
    // The library stays loaded: QLibrary unloads only when asked.
    return complete;
}

std::atomic<bool> g_vlcLoaded{false};
std::atomic<bool> g_ffmpegLoaded{false};

} // namespace

const VlcFunctions &vlc()
{
    static const VlcFunctions functions = [] {
        VlcFunctions table{};
        g_vlcLoaded = load(MEDIALOADER_LIBVLC, table, [](QLibrary &library, VlcFunctions &t, bool &complete) {
#define MEDIALOADER_RESOLVE(name) \
    if (!resolve(library, t.name, #name)) \
        complete = false;
            MEDIALOADER_VLC_FUNCTIONS(MEDIALOADER_RESOLVE)
#undef MEDIALOADER_RESOLVE
        });
        return table;
    }();
    return functions;
}

const FfmpegFunctions &ffmpeg()
{
    static const FfmpegFunctions functions = [] {
        FfmpegFunctions table{};
        g_ffmpegLoaded = load(MEDIALOADER_AVFORMAT, table, [](QLibrary &library, FfmpegFunctions &t, bool &complete) {
#define MEDIALOADER_RESOLVE(name) \
    if (!resolve(library, t.name, #name)) \
        complete = false;
            MEDIALOADER_FFMPEG_FUNCTIONS(MEDIALOADER_RESOLVE)
#undef MEDIALOADER_RESOLVE
        });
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
