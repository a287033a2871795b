#pragma once

#include "skinpick_export.h"

#include <QString>
#include <QVariant>

#include <functional>

class QWidget;

// The player skin of the signed-in user, remembered in the user's settings
// file under the group "Theme".
class SKINPICK_EXPORT Skinpick
{
public:
    // "Theme/skinCode"; empty when absent.
    static QString getLocalCache();
    // "Theme/<key>"; empty when absent.
    static QString getLocalCache(const QString &key);
    // Writes "Theme/<key>" and flushes the file.
    static bool setLoacalCache(const QString &key, const QVariant &value);

    // Called with the skin code the student picked; holds no state of its own.
    using ThemeChosen = void (*)(const QString &skinCode);
    // The skin dialog over parent; chosen runs once a skin is picked.
    // The dialog itself comes later: until then the call goes to the answerer,
    // and without one nothing is shown and chosen never runs.
    static void showPlayerThemeDialog(QWidget *parent, ThemeChosen chosen);
    // Test hook standing in for the student at the dialog.
    using ThemeDialogAnswerer = std::function<void(QWidget *parent, ThemeChosen chosen)>;
    static void setThemeDialogAnswerer(ThemeDialogAnswerer answerer);
};
