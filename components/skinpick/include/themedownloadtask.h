#pragma once

#include "skinpick_export.h"

#include <QJsonObject>
#include <QMetaType>
#include <QObject>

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

    explicit ThemeDownloadTask(QObject *parent = nullptr);
    ~ThemeDownloadTask() override;

    // Makes sure the skin's cover image is in the image folder.
    bool dowloadUserTheme(const QJsonObject &userTheme);

    // "<folder>/<skin code>_playerCameraCoverImage.png"; empty for a skin
    // code that is not a plain file name.
    static QString coverImagePath(const QString &skinCode);

public slots:
    void getUserTheme();

signals:
    void getUserThemeFinished(ThemeDownloadTask::State state, const QJsonObject &userTheme);
};

Q_DECLARE_METATYPE(ThemeDownloadTask::State)
