// Linked into every test program: under CTest it marks, as the program starts, that
// this test ran in the suite ("started" in its kept-logs folder), so the secret scan
// that ends the suite knows whether the whole suite ran. The mark uses no Qt: it is
// made before main.
// It also hears every secret the product registers with its secret matcher.

#include "seededsecrets.h"

#include <QString>

#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace {

bool markStarted()
{
    const char *root = std::getenv("TAMSO_KEPT_LOGS");
    const char *name = std::getenv("TAMSO_TEST_NAME");
    if (!root || !*root || !name || !*name)
        return false;
    const std::filesystem::path folder = std::filesystem::path(root) / name;
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    std::ofstream(folder / "started", std::ios::app) << "started\n";
    return true;
}

[[maybe_unused]] const bool g_marked = markStarted();

} // namespace

// The secret matcher calls this, when a program defines it, for each value registered.
extern "C" __attribute__((visibility("default"))) void tamsoTestSecretRegistered(const QString &value)
{
    SeededSecrets::seed(QLatin1String(SeededSecrets::kRegisteredKind), value);
}
