#pragma once

// Every modal box of the system goes through here, so a test can answer it
// instead of a person: with an answerer installed the dialog is shown
// non-modally, handed to the answerer and finished with the answer.

#include "system_export.h"

#include <QMessageBox>
#include <QString>

#include <functional>

class QDialog;
class QWidget;

class SYSTEM_EXPORT ModalBox
{
public:
    using Answerer = std::function<int(QDialog *)>;

    // Runs the dialog modally and returns its result; with an answerer, returns the answer.
    static int exec(QDialog *dialog);

    static QMessageBox::StandardButton information(QWidget *parent, const QString &title, const QString &text,
                                                   QMessageBox::StandardButtons buttons = QMessageBox::Ok,
                                                   QMessageBox::StandardButton defaultButton = QMessageBox::NoButton);
    static QMessageBox::StandardButton question(QWidget *parent, const QString &title, const QString &text,
                                                QMessageBox::StandardButtons buttons = QMessageBox::StandardButtons(QMessageBox::Yes | QMessageBox::No),
                                                QMessageBox::StandardButton defaultButton = QMessageBox::NoButton);
    static QMessageBox::StandardButton warning(QWidget *parent, const QString &title, const QString &text,
                                               QMessageBox::StandardButtons buttons = QMessageBox::Ok,
                                               QMessageBox::StandardButton defaultButton = QMessageBox::NoButton);
    static QMessageBox::StandardButton critical(QWidget *parent, const QString &title, const QString &text,
                                                QMessageBox::StandardButtons buttons = QMessageBox::Ok,
                                                QMessageBox::StandardButton defaultButton = QMessageBox::NoButton);

    // The folder chooser (directories only, links not resolved), opened at
    // startFolder: the folder chosen, or empty when the person cancelled. A
    // test's answerer gets the QFileDialog, picks in it and accepts or rejects.
    static QString chooseFolder(QWidget *parent, const QString &caption, const QString &startFolder);

    // A notice with one OK button and no owner window, shown later on the GUI thread.
    // Any thread; returns at once, so a vendor's callback thread never waits for a
    // person. Nothing is shown without a widget application.
    static void postNotice(const QString &title, const QString &text);

    // Test hook; GUI thread only.
    static void setAnswerer(Answerer answerer);
    static void clearAnswerer();
    static bool hasAnswerer();

private:
    static QMessageBox::StandardButton showMessage(QMessageBox::Icon icon, QWidget *parent, const QString &title,
                                                   const QString &text, QMessageBox::StandardButtons buttons,
                                                   QMessageBox::StandardButton defaultButton);
};
