/*
 * Reads lists of image names and checks that each named image is present in the compiled-in
 * resources and can be decoded. The data function turns every list entry into a test row named
 * after its resource path, so a failure names the image at fault. Two further tests guard against
 * a shortened list and a still picture in place of an animation.
 */
#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QtTest>

// Every image a library loads by path is compiled into the client.
class TestImageBundle : public QObject
{
    Q_OBJECT

private slots:
    void everyListedImageLoads_data()
    {
        QTest::addColumn<QString>("resource");
        // The list paths are macros set by the build. Two lists share one resource prefix, so a
        // name found in both would give two rows for the same path.
        const struct { const char *list; const char *prefix; } bundles[] = {
            {IMAGES_LIST, ":/images/Images/"},
            {RESOURCE_IMAGES_LIST, ":/vureZiruroDedozoz/Resources/images/"},
            {MARKS_IMAGES_LIST, ":/vureZiruroDedozoz/Resources/images/"},
        };
        for (const auto &bundle : bundles) {
            QFile list(QString::fromUtf8(bundle.list));
            QVERIFY(list.open(QIODevice::ReadOnly | QIODevice::Text));
            for (const QByteArray &raw : list.readAll().split('\n')) {
                const QString name = QString::fromUtf8(raw.trimmed());
                // Skips comments and blank lines, including the empty piece that split returns
                // after a final line feed.
                if (name.isEmpty() || name.startsWith(QLatin1Char('#')))
                    continue;
                const QString resource = QString::fromLatin1(bundle.prefix) + name;
                QTest::newRow(qPrintable(resource)) << resource;
            }
        }
    }
    void everyListedImageLoads()
    {
        QFETCH(QString, resource);
        QVERIFY2(QFile::exists(resource), qPrintable(resource));
        QImageReader reader(resource);
        const QImage image = reader.read();
        QVERIFY2(!image.isNull(), qPrintable(reader.errorString()));
        QVERIFY(image.width() >= 16 && image.height() >= 16);
    }

    void bundleHasTheListedSize()
    {
        int count = 0;
        QFile list(QString::fromUtf8(RESOURCE_IMAGES_LIST));
        QVERIFY(list.open(QIODevice::ReadOnly | QIODevice::Text));
        for (const QByteArray &raw : list.readAll().split('\n'))
            count += !raw.trimmed().isEmpty() && !raw.startsWith('#');
        // A lower bound lets the list grow but catches one that was cut short.
        QVERIFY(count >= 159);
    }

    void praiseIsAnimated()
    {
        QImageReader reader(QStringLiteral(":/vureZiruroDedozoz/Resources/images/praise.gif"));
        QVERIFY(reader.supportsAnimation());
        QVERIFY(reader.imageCount() > 1);
    }
};

QTEST_GUILESS_MAIN(TestImageBundle)
#include "tst_imagebundle.moc"
