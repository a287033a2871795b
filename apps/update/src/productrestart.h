#pragma once

// Starts the product again after the user's last choice in the dialog, as
// the user who runs the updater (never elevated). Our own product (id 3)
// restarts through its launcher, which starts the version config.ini names.

#include <QString>

namespace updater {

enum class RestartRow {
    Close,   // close button while a new version is offered
    Abandon, // "暂不升级"
    Finish,  // "立即体验" after the update
};

class ProductRestart
{
public:
    // The program of that row for the product id, in the product folder;
    // empty when the id is unknown or the name is not a plain file name.
    static QString program(RestartRow row, int productId, const QString &productDir, const QString &serverName);
    static QString argument(RestartRow row);
    // Reads "productId" and "serverName" from the application properties.
    static bool start(RestartRow row, const QString &productDir);
};

} // namespace updater
