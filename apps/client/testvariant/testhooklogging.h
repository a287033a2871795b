#pragma once

#include <QLoggingCategory>

// The test switches' own category: the hooks serve the test variants of more
// than one program (the client, the frame's host).
Q_DECLARE_LOGGING_CATEGORY(lcTestHook)
