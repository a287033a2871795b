#pragma once

// A notice to the student over the main window, as every program that runs a
// class tells him a class or a lesson cannot start: the classroom's message
// box on its page with the one "我知道了" button, in the look of the
// configured school stage, in the middle of the main window's screen.

#include "classkit_export.h"

#include <QString>

namespace ClassroomNotice {

// Returns once the student closed it (a test's ModalBox answerer closes it).
CLASSKIT_EXPORT void show(const QString &text);

} // namespace ClassroomNotice
