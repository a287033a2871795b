#include "headphoto.h"

#include "headportraitutil.h"
#include "path.h"
#include "quizpanellogging.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QLabel>
#include <QPixmap>
#include <QRegularExpression>

namespace HeadPhoto {

const char kDefaultPhoto[] = ":/vureZiruroDedozoz/Resources/images/defaultPhoto.png";

namespace {

constexpr int kMaxPlainNameLength = 64;

// Read as the format its suffix names, the way the photo was saved; a file
// without a suffix is read by its content.
QPixmap loadAsNamed(const QString &path)
{
    const QString suffix = QFileInfo(path).suffix();
    QImageReader reader(path, suffix.toLatin1());
    if (!suffix.isEmpty()) {
        reader.setAutoDetectImageFormat(false);
        reader.setDecideFormatFromContent(false);
    }
    return QPixmap::fromImage(HeadPortraitUtil::readPhoto(reader));
}

} // namespace

void showForLinkType(QLabel *label, int type)
{
    if (type == 0)
        label->show();
    else if (type == 1)
        label->hide();
}

QString withSwappedSuffix(const QString &path)
{
    const QFileInfo info(path);
    const QString suffix = info.suffix();
    QString swapped;
    if (suffix == QLatin1String("jpg"))
        swapped = QStringLiteral("png");
    else if (suffix == QLatin1String("png"))
        swapped = QStringLiteral("jpg");
    else
        return path;
    return path.left(path.size() - suffix.size()) + swapped;
}

void show(QLabel *label, const QString &path)
{
    QPixmap picture = loadAsNamed(path);
    if (picture.isNull()) {
        const QString second = withSwappedSuffix(path);
        if (second != path && QFile::exists(path)) {
            // The newer download replaces a photo kept under the other name.
            QFile::remove(second);
            QFile::rename(path, second);
        }
        picture = loadAsNamed(second);
    }
    if (picture.isNull())
        picture.load(QLatin1String(kDefaultPhoto));
    label->setPixmap(HeadPortraitUtil::pixmapToRound(picture, kRoundRadius));
}

QString fileFor(const QString &folder, const QString &uid)
{
    static const QRegularExpression plain(QStringLiteral("^[A-Za-z0-9_-]+$"));
    QString name = uid;
    // The '.' keeps the two name spaces apart: no plain name holds one.
    if (uid.size() > kMaxPlainNameLength || !plain.match(uid).hasMatch())
        name = QStringLiteral("h.")
            + QString::fromLatin1(QCryptographicHash::hash(uid.toUtf8(), QCryptographicHash::Sha256).toHex().left(40));
    const QDir dir(folder);
    const QString path = QDir::cleanPath(dir.absoluteFilePath(name + QStringLiteral(".jpg")));
    if (QFileInfo(path).absolutePath() != QDir::cleanPath(dir.absolutePath()))
        return QString();
    return path;
}

QString folder()
{
    return PATH::Instance().appDir() + QStringLiteral("/tmp");
}

QString store(const QString &uid, const QByteArray &data)
{
    const QString photoFolder = folder();
    QDir().mkpath(photoFolder);
    // The uid is the far side's text: it names no file outside the folder.
    const QString path = fileFor(photoFolder, uid);
    // A link planted under the name would send the write elsewhere.
    if (QFileInfo(path).isSymLink())
        QFile::remove(path);
    QFile file(path);
    if (path.isEmpty() || !file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        qCWarning(lcQuizpanel) << "打开文件失败";
        return path;
    }
    file.write(data);
    file.close();
    return path;
}

} // namespace HeadPhoto
