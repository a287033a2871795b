/*
 * Defines the logging category under which webview messages are filtered.
 */
#include "webviewlogging.h"

Q_LOGGING_CATEGORY(lcWebview, "tamso.webview")
