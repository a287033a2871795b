#pragma once

#include <QString>

// One folder that the paths a page names may not leave. A relative path is
// taken inside the folder; an absolute one must already lie inside it. "/"
// and "\" both separate parts, as on the desktop the pages were written for.
// Refused: an empty path, a ".." part, a path that leaves the folder (also
// through a link on the way, or a link that leads nowhere) and the folder
// itself. What is accepted comes back resolved: absolute, canonical, free of
// links.
class ConfinedFolder
{
public:
    explicit ConfinedFolder(const QString &root);

    // The resolved path, or an empty text with error saying why.
    QString resolve(const QString &path, QString &error) const;

    QString root() const { return m_root; }

    // Where the pages keep their own files and databases (DB., FILE.): a
    // folder of the user's data folder that the client owns for them, beside
    // (never around) the client's own database and settings.
    static ConfinedFolder pageData();

private:
    QString m_root;
};
