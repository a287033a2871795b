/*
 * Clicks a list of named buttons on the update dialog, paced by its state changes rather than by
 * fixed delays. An application-wide event filter waits for the dialog's first Show event, creates
 * the presser and retires; a test can also construct the presser directly. Each state change
 * queues one attempt, which clicks the first remaining button if it can be reached on the current
 * page and otherwise leaves it for a later attempt.
 */
#include "scriptedpresses.h"

#include "updatelogging.h"
#include "versionupdatingwidget.h"

#include <QAbstractButton>
#include <QApplication>
#include <QEvent>
#include <QTimer>

namespace updater {

namespace {

// Waits for the updater's window to show, then hands it the presses.
class DialogWatch : public QObject
{
public:
    DialogWatch(const QStringList &buttons, QObject *parent)
        : QObject(parent)
        , m_buttons(buttons)
    {
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Show) {
            if (auto *dialog = qobject_cast<VersionUpdatingWidget *>(watched)) {
                qApp->removeEventFilter(this);
                new ScriptedPresses(dialog, m_buttons, qApp);
                deleteLater();
            }
        }
        return false;
    }

private:
    QStringList m_buttons;
};

} // namespace

bool ScriptedPresses::installFromEnvironment()
{
    const QStringList buttons = qEnvironmentVariable(kEnvironmentVariable).split(QLatin1Char(','), Qt::SkipEmptyParts);
    if (buttons.isEmpty() || !qApp)
        return false;
    qApp->installEventFilter(new DialogWatch(buttons, qApp));
    qCWarning(lcUpdate) << "scripted presses: the updater's buttons are pressed from" << kEnvironmentVariable;
    return true;
}

ScriptedPresses::ScriptedPresses(VersionUpdatingWidget *dialog, const QStringList &buttons, QObject *parent)
    : QObject(parent)
    , m_dialog(dialog)
    , m_buttons(buttons)
{
    // After the page has changed: what a press starts may show the next one.
    connect(dialog, &VersionUpdatingWidget::sigStateChanged, this,
            [this] { QTimer::singleShot(0, this, &ScriptedPresses::pressNext); });
    // Covers a page that is already up, for which no state change would follow.
    QTimer::singleShot(0, this, &ScriptedPresses::pressNext);
}

void ScriptedPresses::pressNext()
{
    if (!m_dialog || m_buttons.isEmpty())
        return;
    auto *button = m_dialog->findChild<QAbstractButton *>(m_buttons.first());
    if (!button
        || !(button == m_dialog->pushButtonClose || m_dialog->stackedWidget->currentWidget()->isAncestorOf(button)))
        return;
    // Taken off before the click, because click() runs its handlers at once and the dialog may be
    // closing by the time it returns.
    m_buttons.removeFirst();
    qCDebug(lcUpdate).noquote() << "scripted press of" << button->objectName();
    button->click();
}

} // namespace updater
