/*
 * Plays an animation file in the label of a frameless dialog from the moment of construction. The
 * path is worked out right then, so a test's folder has to be set before the dialog is made.
 */
#include "loginprogressdialog.h"

#include <QCoreApplication>
#include <QMovie>

namespace {

// Held in a function, so the string is built on first use and not while the library loads.
QString &imageFolderForTest()
{
    static QString folder;
    return folder;
}

} // namespace

LoginProgressDialog::LoginProgressDialog(QWidget *parent) : QDialog(parent)
{
    setupUi(this);
    setWindowFlags(Qt::FramelessWindowHint);
    m_movie = new QMovie(animationPath(), QByteArray(), this);
    label->setMovie(m_movie);
    m_movie->start();
}

LoginProgressDialog::~LoginProgressDialog() = default;

QString LoginProgressDialog::animationPath()
{
    const QString folder = imageFolderForTest().isEmpty()
        ? QCoreApplication::applicationDirPath() + QStringLiteral("/image")
        : imageFolderForTest();
    return folder + QStringLiteral("/loading.gif");
}

void LoginProgressDialog::setImageFolderForTest(const QString &folder)
{
    imageFolderForTest() = folder;
}
