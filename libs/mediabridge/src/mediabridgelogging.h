#pragma once
// The library's category in the application's Qt log; its own log file is LogManager.

#include <QLoggingCategory>

Q_DECLARE_LOGGING_CATEGORY(lcMediabridge)
