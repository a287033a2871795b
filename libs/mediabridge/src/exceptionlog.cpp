/*
 * Recovers the text of the exception being handled by rethrowing it inside a nested try, then
 * sends the combined line to the library's log and to Qt's category logging.
 */
#include "exceptionlog.h"

#include "logmanager.h"
#include "mediabridgelogging.h"

#include <exception>
#include <string>

namespace mediabridge {

void LogStoppedException(const char *scope, const char *operation, const char *label, const char *detail) noexcept
{
    try {
        std::string what;
        try {
            // With no exception being handled, this rethrow calls std::terminate, and neither
            // catch block here can stop that.
            throw;
        } catch (const std::exception &e) {
            what = e.what();
        } catch (...) {
        }
        std::string where = scope ? std::string(scope) + "::" + operation : std::string(operation);
        std::string text = std::string(label) + (detail ? detail : "");
        if (!what.empty())
            text += ": " + what;
        MB_LOG(LogError, where.c_str()) << text;
        qCWarning(lcMediabridge).noquote() << QString::fromStdString(where + text);
    } catch (...) {
        // Logging itself failed (out of memory): nothing more can be said.
    }
}

} // namespace mediabridge
