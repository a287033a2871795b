#pragma once

#include "skinpick_export.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QMetaType>
#include <QObject>
#include <QStringList>

// Fetches skins and their images from the service into the skin image
// folder. Moved to a worker thread by its owner: each slot is one blocking
// run that ends in exactly one signal.
class SKINPICK_EXPORT ThemeDownloadTask : public QObject
{
    Q_OBJECT
public:
    enum State : int {
        Failed = 0,        // request, reply or the user skin's cover image failed
        PartlyFetched = 1, // list fetched, some images not
        AllFetched = 2,
    };

    // Longest skin code that names image files.
    static constexpr int kMaxSkinCodeLength = 64;

    explicit ThemeDownloadTask(QObject *parent = nullptr);
    ~ThemeDownloadTask() override;

    // Makes sure the skin's cover image is in the image folder.
    bool dowloadUserTheme(const QJsonObject &userTheme);

    // "<folder>/<skin code>.png" and "<folder>/<skin code>_playerCameraCoverImage.png".
    // Empty for a code that does not name images (only [A-Za-z0-9_-], at most
    // kMaxSkinCodeLength characters) and for a path whose file is a link
    // leading out of the folder.
    static QString thumbImagePath(const QString &skinCode);
    static QString coverImagePath(const QString &skinCode);

public slots:
    void getThemeList();
    void getUserTheme();

signals:
    // The list always whole; failed names the skin code once for each image
    // that could not be had (an entry without a usable code counts too).
    void getThemeListFinished(ThemeDownloadTask::State state, const QJsonArray &list, const QStringList &failed);
    void getUserThemeFinished(ThemeDownloadTask::State state, const QJsonObject &userTheme);
};

Q_DECLARE_METATYPE(ThemeDownloadTask::State)
