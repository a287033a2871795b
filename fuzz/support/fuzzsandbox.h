#pragma once

// Keeps what a fuzz run writes in one folder of its own. The process gets a
// private folder below TMPDIR (without one: /dev/shm, else /tmp), TMPDIR then points into it (so every temporary
// application folder lands there), and the kernel refuses the process and its
// children any write outside it (Landlock). Reading stays allowed everywhere.
// Folders listed in TAMSO_FUZZ_WRITABLE (':'-separated: libFuzzer's corpus and
// findings folders) stay writable too.

#include <string>

namespace FuzzSandbox {

enum class Confinement {
    Confined,   // writes outside the folder are refused by the kernel
    Unconfined, // the kernel offers no such rule: writes are not checked
};

// Once per process, before anything writes. Returns how it went; the
// folder is removed when the process exits normally.
Confinement enter(const char *target);

// The process's folder; empty before enter().
const std::string &root();

} // namespace FuzzSandbox
