/*
 * Loads Qt's own Chinese texts and installs them on the application, at most once after a success.
 * A failed load is not remembered, so a later call tries again.
 */
#include "qttranslations.h"

#include "systemlogging.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

bool QtTranslations::installChinese()
{
    static QTranslator *installed = nullptr;
    if (installed)
        return true;
    // The application object becomes the parent and deletes the translator with itself, so it
    // should exist before this call.
    auto *translator = new QTranslator(QCoreApplication::instance());
    // "qt_zh_CN" gathers qtbase and the other modules' catalogues.
    if (!translator->load(QLocale(QLocale::Chinese, QLocale::China), QStringLiteral("qt"), QStringLiteral("_"),
                          QLibraryInfo::location(QLibraryInfo::TranslationsPath))) {
        qCWarning(lcSystem, "Qt's Chinese translations are missing (%s): Qt's own buttons stay in English",
                  qPrintable(QLibraryInfo::location(QLibraryInfo::TranslationsPath)));
        delete translator;
        return false;
    }
    QCoreApplication::installTranslator(translator);
    installed = translator;
    return true;
}
