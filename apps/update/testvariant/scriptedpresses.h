#pragma once

// Only in the test variant of the updater (update_testvariant), for tests that
// run the real program: the environment variable TAMSO_TEST_UPDATE_PRESS lists
// button object names, separated by commas; each is clicked in turn as soon as
// the page showing it (or, for the close button, any page) is shown. Without
// the variable nothing is clicked.

#include <QObject>
#include <QPointer>
#include <QStringList>

namespace updater {

class VersionUpdatingWidget;

class ScriptedPresses : public QObject
{
    Q_OBJECT
public:
    static constexpr const char *kEnvironmentVariable = "TAMSO_TEST_UPDATE_PRESS";

    // With the variable set, the presses attach to the updater's window once it
    // shows; they live as long as the application.
    static bool installFromEnvironment();

    // Presses the buttons named, in turn, on the dialog's pages from now on.
    ScriptedPresses(VersionUpdatingWidget *dialog, const QStringList &buttons, QObject *parent = nullptr);

private:
    void pressNext();

    QPointer<VersionUpdatingWidget> m_dialog;
    QStringList m_buttons;
};

} // namespace updater
