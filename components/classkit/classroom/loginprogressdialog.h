#pragma once

#include "classkit_export.h"

#include "ui_loginprogressdialog.h"

#include <QDialog>
#include <QString>

class QMovie;

// The small borderless dialog with the loading animation that stands while a
// recorded lesson opens. The animation is the file image/loading.gif beside
// the program (drawn at build time), not a resource; without the file the
// dialog still opens, invisible, with an empty label.
class CLASSKIT_EXPORT LoginProgressDialog : public QDialog, public Ui::LoginProgressDialog
{
    Q_OBJECT
public:
    explicit LoginProgressDialog(QWidget *parent = nullptr);
    ~LoginProgressDialog() override;

    // Where the animation is read from: <program folder>/image/loading.gif.
    static QString animationPath();
    // Test hook: the folder read instead of <program folder>/image; empty
    // restores it.
    static void setImageFolderForTest(const QString &folder);
    // The animation; it goes with the dialog.
    QMovie *movie() const { return m_movie; }

private:
    QMovie *m_movie = nullptr;
};
