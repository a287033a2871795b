#pragma once

// Only in the test variant of the client (Tamsodesk_testvariant), for tests
// that run the real program: with the environment variable
// TAMSO_TEST_MODALBOX_LOG naming a file, every box goes there as one JSON line
// ({"title", "text"}) instead of waiting for a person, and is dismissed as
// Escape would dismiss it. Without the variable nothing changes.

#include <QString>

class QDialog;

class ModalBoxLog
{
public:
    static const char kEnvironmentVariable[];

    // True when the variable is set and the answerer is installed.
    static bool installFromEnvironment();

    // What Escape gives: the box's Cancel, No or only button; Rejected for
    // other dialogs.
    static int dismissResult(QDialog *dialog);
};
