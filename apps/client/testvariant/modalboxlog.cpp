/*
 * Feeds ModalBox an answerer that turns each dialog it gets into one JSON line of the log and a
 * result code, without showing the dialog itself. The path is captured by value at installation,
 * so later changes to the variable have no effect.
 */
#include "modalboxlog.h"

#include "modalbox.h"

#include <QAbstractButton>
#include <QDialog>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMessageBox>

const char ModalBoxLog::kEnvironmentVariable[] = "TAMSO_TEST_MODALBOX_LOG";

bool ModalBoxLog::installFromEnvironment()
{
    const QString path = qEnvironmentVariable(kEnvironmentVariable);
    if (path.isEmpty())
        return false;
    ModalBox::setAnswerer([path](QDialog *dialog) {
        QJsonObject line{{QStringLiteral("title"), dialog->windowTitle()}};
        if (auto *box = qobject_cast<QMessageBox *>(dialog))
            line.insert(QStringLiteral("text"), box->text());
        // Opened anew for each box, so lines are added one after another. If opening fails, the
        // line is lost but the box is still dismissed.
        QFile file(path);
        if (file.open(QIODevice::WriteOnly | QIODevice::Append))
            file.write(QJsonDocument(line).toJson(QJsonDocument::Compact) + '\n');
        return dismissResult(dialog);
    });
    return true;
}

int ModalBoxLog::dismissResult(QDialog *dialog)
{
    auto *box = qobject_cast<QMessageBox *>(dialog);
    if (!box)
        return QDialog::Rejected;
    const QMessageBox::StandardButtons buttons = box->standardButtons();
    // The order decides: a box with Yes, No and Cancel gives Cancel.
    for (QMessageBox::StandardButton button : {QMessageBox::Cancel, QMessageBox::No, QMessageBox::Close}) {
        if (buttons & button)
            return button;
    }
    const QList<QAbstractButton *> all = box->buttons();
    // A lone OK gives Ok.
    return all.size() == 1 ? int(box->standardButton(all.first())) : int(QMessageBox::Cancel);
}
