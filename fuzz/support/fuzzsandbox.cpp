/*
 * Makes a private temporary folder for the process and asks the kernel, through Landlock, to
 * refuse writes elsewhere. enter() creates the folder, points TMPDIR at it, registers the clean-up
 * and then lets confine() build a ruleset from one allow() call per writable path. The folder's
 * path lives in g_root, which the exit handlers read as well. Restricting comes last, as it cannot
 * be undone for the process.
 */
#include "fuzzsandbox.h"

#include <linux/prctl.h>
#include <sys/prctl.h>
#include <sys/syscall.h>

#include <fcntl.h>
#include <ftw.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

// Landlock's interface (linux/landlock.h), spelled out here because the
// system headers may predate the rights a newer kernel handles.
constexpr uint64_t kWriteFile = 1ULL << 1;
constexpr uint64_t kRemoveDir = 1ULL << 4;
constexpr uint64_t kRemoveFile = 1ULL << 5;
constexpr uint64_t kMakeChar = 1ULL << 6;
constexpr uint64_t kMakeDir = 1ULL << 7;
constexpr uint64_t kMakeReg = 1ULL << 8;
constexpr uint64_t kMakeSock = 1ULL << 9;
constexpr uint64_t kMakeFifo = 1ULL << 10;
constexpr uint64_t kMakeBlock = 1ULL << 11;
constexpr uint64_t kMakeSym = 1ULL << 12;
constexpr uint64_t kRefer = 1ULL << 13;    // ABI 2
constexpr uint64_t kTruncate = 1ULL << 14; // ABI 3
constexpr uint32_t kCreateRulesetVersion = 1U << 0;
constexpr int kRulePathBeneath = 1;

struct RulesetAttr
{
    uint64_t handledAccessFs;
};

struct __attribute__((packed)) PathBeneathAttr
{
    uint64_t allowedAccess;
    int32_t parentFd;
};

std::string g_root;

// A nonzero result makes nftw stop, so the first entry that cannot be removed ends the walk.
int removeEntry(const char *path, const struct stat *, int, struct FTW *)
{
    return std::remove(path);
}

// Goes depth first, since a folder must be empty before it can be removed, and does not follow
// symbolic links, so their targets stay untouched.
void removeRoot()
{
    if (!g_root.empty())
        nftw(g_root.c_str(), removeEntry, 16, FTW_DEPTH | FTW_PHYS);
}

std::vector<std::string> extraWritable()
{
    std::vector<std::string> folders;
    const char *list = std::getenv("TAMSO_FUZZ_WRITABLE");
    if (!list)
        return folders;
    std::string all(list);
    size_t start = 0;
    while (start <= all.size()) {
        const size_t end = all.find(':', start);
        const std::string one = all.substr(start, end == std::string::npos ? std::string::npos : end - start);
        if (!one.empty())
            folders.push_back(one);
        if (end == std::string::npos)
            break;
        start = end + 1;
    }
    return folders;
}

// Opens the path only to name it for the rule; the kernel keeps its own reference, so the
// descriptor can be closed at once.
bool allow(int ruleset, const std::string &path, uint64_t rights)
{
    const int fd = open(path.c_str(), O_PATH | O_CLOEXEC);
    if (fd < 0) {
        std::fprintf(stderr, "fuzz sandbox: %s: %s\n", path.c_str(), std::strerror(errno));
        return false;
    }
    const PathBeneathAttr rule{rights, fd};
    const long added = syscall(SYS_landlock_add_rule, ruleset, kRulePathBeneath, &rule, 0);
    close(fd);
    return added == 0;
}

bool confine(const std::string &root)
{
    // With the version flag this call creates nothing and returns the ABI number, or -1 where
    // Landlock is absent.
    const long abi = syscall(SYS_landlock_create_ruleset, nullptr, 0, kCreateRulesetVersion);
    if (abi < 1)
        return false;
    uint64_t folderRights = kWriteFile | kRemoveDir | kRemoveFile | kMakeChar | kMakeDir | kMakeReg
        | kMakeSock | kMakeFifo | kMakeBlock | kMakeSym;
    // A rule on a plain file may hold no folder rights, and a ruleset naming a right newer than
    // the ABI is refused, hence the steps below.
    uint64_t fileRights = kWriteFile;
    if (abi >= 2)
        folderRights |= kRefer;
    if (abi >= 3) {
        folderRights |= kTruncate;
        fileRights |= kTruncate;
    }
    const RulesetAttr attr{folderRights};
    const int ruleset = int(syscall(SYS_landlock_create_ruleset, &attr, sizeof attr, 0));
    if (ruleset < 0)
        return false;
    bool ok = allow(ruleset, root, folderRights) && allow(ruleset, "/dev/null", fileRights);
    // allow() stands before ok so that every folder is tried even after a failure.
    for (const std::string &folder : extraWritable())
        ok = allow(ruleset, folder, folderRights) && ok;
    // One failed rule skips the restriction altogether. An unprivileged process must give up new
    // privileges first, or the kernel refuses to restrict it.
    ok = ok && prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) == 0
        && syscall(SYS_landlock_restrict_self, ruleset, 0) == 0;
    close(ruleset);
    return ok;
}

} // namespace

namespace FuzzSandbox {

Confinement enter(const char *target)
{
    if (!g_root.empty())
        return Confinement::Confined;
    // Without a TMPDIR of the caller's: memory rather than disk, where there is
    // such a folder, so the inputs' many small writes cost no disk syncs.
    const char *given = std::getenv("TMPDIR");
    std::string base = given && *given ? given : "/tmp";
    if (!(given && *given) && access("/dev/shm", W_OK | X_OK) == 0)
        base = "/dev/shm";
    std::string pattern = base + "/tamso-fuzz-" + target + "-XXXXXX";
    std::vector<char> buffer(pattern.begin(), pattern.end());
    buffer.push_back('\0');
    if (!mkdtemp(buffer.data())) {
        std::fprintf(stderr, "fuzz sandbox: cannot make %s: %s\n", pattern.c_str(), std::strerror(errno));
        std::abort();
    }
    g_root = buffer.data();
    setenv("TMPDIR", g_root.c_str(), 1);
    std::atexit(removeRoot);
    // quick_exit() does not run atexit handlers, and the replay driver ends with it.
    std::at_quick_exit(removeRoot);
    return confine(g_root) ? Confinement::Confined : Confinement::Unconfined;
}

const std::string &root()
{
    return g_root;
}

} // namespace FuzzSandbox
