/*
 * Runs dialogs and message boxes, either with the user or with a callback, the answerer, that
 * replies in the user's place. The message helpers, the folder chooser and the posted notice all
 * end up in exec, which picks between the two. The answerer lives in a single slot for the whole
 * process and has no lock, so it belongs to the GUI thread. What exec returns means something
 * different in each mode, and showMessage sorts that out.
 */
#include "modalbox.h"

#include <QApplication>
#include <QDialog>
#include <QFileDialog>
#include <QPointer>

namespace {

// Made on first use, so it does not depend on the order in which static objects are built.
ModalBox::Answerer &answererSlot()
{
    static ModalBox::Answerer answerer;
    return answerer;
}

} // namespace

int ModalBox::exec(QDialog *dialog)
{
    if (!dialog)
        return QDialog::Rejected;
    // Copied: the answerer may replace itself while it runs.
    const Answerer answerer = answererSlot();
    if (!answerer)
        return dialog->exec();

    // The answerer may delete the dialog; the guard then turns null and the dialog is not touched
    // again.
    QPointer<QDialog> guard(dialog);
    // Non-modal, so show returns at once and the answerer runs straight after it, without a nested
    // event loop started here.
    dialog->setModal(false);
    dialog->show();
    const int result = answerer(dialog);
    // An answerer that clicked a button has finished the dialog already.
    if (guard && guard->isVisible())
        guard->done(result);
    // The answerer's own value counts, even when the dialog was finished with another one.
    return result;
}

QMessageBox::StandardButton ModalBox::information(QWidget *parent, const QString &title, const QString &text,
                                                  QMessageBox::StandardButtons buttons,
                                                  QMessageBox::StandardButton defaultButton)
{
    return showMessage(QMessageBox::Information, parent, title, text, buttons, defaultButton);
}

QMessageBox::StandardButton ModalBox::question(QWidget *parent, const QString &title, const QString &text,
                                               QMessageBox::StandardButtons buttons,
                                               QMessageBox::StandardButton defaultButton)
{
    return showMessage(QMessageBox::Question, parent, title, text, buttons, defaultButton);
}

QMessageBox::StandardButton ModalBox::warning(QWidget *parent, const QString &title, const QString &text,
                                              QMessageBox::StandardButtons buttons,
                                              QMessageBox::StandardButton defaultButton)
{
    return showMessage(QMessageBox::Warning, parent, title, text, buttons, defaultButton);
}

QMessageBox::StandardButton ModalBox::critical(QWidget *parent, const QString &title, const QString &text,
                                               QMessageBox::StandardButtons buttons,
                                               QMessageBox::StandardButton defaultButton)
{
    return showMessage(QMessageBox::Critical, parent, title, text, buttons, defaultButton);
}

QString ModalBox::chooseFolder(QWidget *parent, const QString &caption, const QString &startFolder)
{
    QFileDialog dialog(parent, caption, startFolder);
    dialog.setFileMode(QFileDialog::Directory);
    dialog.setOptions(QFileDialog::ShowDirsOnly | QFileDialog::DontResolveSymlinks);
    if (exec(&dialog) != QDialog::Accepted)
        return QString();
    // value(0) gives an empty string for an empty list, so callers see the same answer as for a
    // cancelled dialog.
    return dialog.selectedFiles().value(0);
}

void ModalBox::postNotice(const QString &title, const QString &text)
{
    QCoreApplication *app = QCoreApplication::instance();
    // The cast also gives null when there is no application object, so that case and a program
    // without widgets both end here.
    if (!qobject_cast<QApplication *>(app))
        return;
    // Queued, so this returns at once and the box opens in the application's thread once its event
    // loop gets there. The texts are captured by value because the caller's may be gone by then.
    QMetaObject::invokeMethod(app, [title, text] {
        showMessage(QMessageBox::NoIcon, nullptr, title, text, QMessageBox::Ok, QMessageBox::NoButton);
    }, Qt::QueuedConnection);
}

void ModalBox::setAnswerer(Answerer answerer)
{
    answererSlot() = std::move(answerer);
}

void ModalBox::clearAnswerer()
{
    answererSlot() = nullptr;
}

bool ModalBox::hasAnswerer()
{
    return bool(answererSlot());
}

QMessageBox::StandardButton ModalBox::showMessage(QMessageBox::Icon icon, QWidget *parent, const QString &title,
                                                  const QString &text, QMessageBox::StandardButtons buttons,
                                                  QMessageBox::StandardButton defaultButton)
{
    QMessageBox box(icon, title, text, buttons, parent);
    if (defaultButton != QMessageBox::NoButton)
        box.setDefaultButton(defaultButton);
    // Read before exec: the answerer may remove or replace itself while it runs, and the result
    // must be read by the mode that produced it.
    const bool answered = hasAnswerer();
    const int result = exec(&box);
    // An answerer has to return a button's value, such as QMessageBox::Yes, and not
    // QDialog::Accepted.
    if (answered)
        return QMessageBox::StandardButton(result);
    // As QMessageBox's own static helpers answer: the button pressed, Cancel when none.
    if (result == -1)
        return QMessageBox::Cancel;
    return box.standardButton(box.clickedButton());
}
