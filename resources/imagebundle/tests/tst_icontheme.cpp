// Every image of the product's bundles is drawn from the icon theme: its
// picture shows the theme icon its table row names, where the generator says
// it put it, and is no plain placeholder (a flat plate of one colour with a
// shape of its own, as the bundles held before).

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QSvgRenderer>
#include <QtTest>

namespace {

struct Entry
{
    QString image;   // the file rcc compiled
    QString svg;     // the theme's icon
    QRect iconRect;  // where the icon lies in the image; empty for a bar's middle
};

QList<Entry> readBundles()
{
    QList<Entry> entries;
    for (const QString &bundle : QString::fromUtf8(BUNDLE_DIRS).split(QLatin1Char('|'), Qt::SkipEmptyParts)) {
        QFile manifest(bundle + QStringLiteral("/sources.tsv"));
        if (!manifest.open(QIODevice::ReadOnly | QIODevice::Text)) {
            entries.append({bundle + QStringLiteral("/sources.tsv"), QString(), QRect()});
            continue;
        }
        for (const QString &line : QString::fromUtf8(manifest.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
            const QStringList fields = line.split(QLatin1Char('\t'));
            const QStringList rect = fields.value(2).split(QLatin1Char(','));
            Entry entry;
            entry.image = QDir(bundle).filePath(fields.value(0).mid(2)); // ":/<prefix>/<name>"
            entry.svg = fields.value(1);
            if (rect.size() == 4)
                entry.iconRect = QRect(rect.at(0).toInt(), rect.at(1).toInt(), rect.at(2).toInt(), rect.at(3).toInt());
            entries.append(entry);
        }
    }
    return entries;
}

// The picture as it shows on a neutral ground, so see-through parts count.
QImage onGround(const QImage &image)
{
    QImage ground(image.size(), QImage::Format_RGB32);
    ground.fill(QColor(0x80, 0x80, 0x80));
    QPainter p(&ground);
    p.drawImage(0, 0, image);
    return ground;
}

int distance(QRgb a, QRgb b)
{
    return qAbs(qRed(a) - qRed(b)) + qAbs(qGreen(a) - qGreen(b)) + qAbs(qBlue(a) - qBlue(b));
}

// The icon's shape (its coverage, 0..255) at the given size, as the generator fits it.
QImage shapeOf(const QString &svg, const QSize &size)
{
    QSvgRenderer renderer(svg);
    QImage shape(size, QImage::Format_ARGB32_Premultiplied);
    shape.fill(Qt::transparent);
    QPainter p(&shape);
    p.setRenderHint(QPainter::Antialiasing);
    QSizeF drawn = renderer.viewBoxF().size();
    drawn.scale(QSizeF(size), Qt::KeepAspectRatio);
    renderer.render(&p, QRectF(QPointF((size.width() - drawn.width()) / 2, (size.height() - drawn.height()) / 2), drawn));
    return shape;
}

// How well the picture's colours in rect follow the icon's shape: the share of
// pixels that sit on the side of the icon (inside or outside its shape) whose
// mean colour they are closer to, and how far apart the two means are.
struct Agreement
{
    double share = 0;
    int contrast = 0;
};

Agreement agreement(const QImage &picture, const QRect &rect, const QImage &shape)
{
    const QImage ground = onGround(picture);
    double sums[2][3] = {{0, 0, 0}, {0, 0, 0}};
    int counts[2] = {0, 0};
    auto sideOf = [&](int x, int y) {
        const int coverage = qAlpha(shape.pixel(x, y));
        return coverage > 200 ? 1 : coverage < 20 ? 0 : -1;
    };
    for (int y = 0; y < rect.height(); ++y) {
        for (int x = 0; x < rect.width(); ++x) {
            const int side = sideOf(x, y);
            if (side < 0)
                continue;
            const QRgb px = ground.pixel(rect.x() + x, rect.y() + y);
            sums[side][0] += qRed(px);
            sums[side][1] += qGreen(px);
            sums[side][2] += qBlue(px);
            ++counts[side];
        }
    }
    Agreement result;
    if (counts[0] == 0 || counts[1] == 0)
        return result;
    QRgb means[2];
    for (int side = 0; side < 2; ++side)
        means[side] = qRgb(int(sums[side][0] / counts[side]), int(sums[side][1] / counts[side]), int(sums[side][2] / counts[side]));
    result.contrast = distance(means[0], means[1]);
    int agreeing = 0;
    for (int y = 0; y < rect.height(); ++y) {
        for (int x = 0; x < rect.width(); ++x) {
            const int side = sideOf(x, y);
            if (side < 0)
                continue;
            const QRgb px = ground.pixel(rect.x() + x, rect.y() + y);
            if (distance(px, means[side]) <= distance(px, means[1 - side]))
                ++agreeing;
        }
    }
    result.share = double(agreeing) / (counts[0] + counts[1]);
    return result;
}

// A plain placeholder of the picture's size: a flat rounded plate of one colour
// with a white ring in its middle.
QImage plainPlaceholder(const QSize &size, const QColor &colour)
{
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(colour);
    const qreal side = qMin(size.width(), size.height());
    p.drawRoundedRect(QRectF(1, 1, size.width() - 2, size.height() - 2), side / 5, side / 5);
    p.setPen(QPen(Qt::white, qMax(2.0, side / 10)));
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(QRectF(size.width() / 2.0 - side * .18, size.height() / 2.0 - side * .18, side * .36, side * .36));
    return image;
}

// Mean per-pixel difference of two pictures on the neutral ground.
double meanDifference(const QImage &a, const QImage &b)
{
    const QImage ga = onGround(a), gb = onGround(b);
    double total = 0;
    for (int y = 0; y < ga.height(); ++y)
        for (int x = 0; x < ga.width(); ++x)
            total += distance(ga.pixel(x, y), gb.pixel(x, y));
    return total / (ga.width() * ga.height());
}

// Whether the picture shows the icon: its colours follow the icon's shape.
bool showsIcon(const QImage &picture, const Entry &entry, QString *why)
{
    const Agreement a = agreement(picture, entry.iconRect, shapeOf(entry.svg, entry.iconRect.size()));
    *why = QStringLiteral("%1% of the pixels follow the icon's shape, contrast %2").arg(int(a.share * 100)).arg(a.contrast);
    return a.share >= 0.8 && a.contrast >= 40;
}

} // namespace

class TestIconTheme : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void eachImageIsDrawnFromTheIconTheme_data()
    {
        QTest::addColumn<QString>("image");
        QTest::addColumn<QString>("svg");
        QTest::addColumn<QRect>("iconRect");
        const QList<Entry> entries = readBundles();
        QVERIFY(entries.size() > 150);
        for (const Entry &entry : entries)
            QTest::newRow(qPrintable(QFileInfo(entry.image).fileName())) << entry.image << entry.svg << entry.iconRect;
    }

    void eachImageIsDrawnFromTheIconTheme()
    {
        QFETCH(QString, image);
        QFETCH(QString, svg);
        QFETCH(QRect, iconRect);
        QVERIFY2(!svg.isEmpty(), qPrintable(image + QStringLiteral(" names no icon of the theme")));
        QVERIFY2(svg.startsWith(QStringLiteral(ICON_THEME_DIR "/")), qPrintable(svg));
        QVERIFY2(QFileInfo::exists(svg), qPrintable(svg));
        QImage picture(image);
        QVERIFY2(!picture.isNull(), qPrintable(image));
        picture = picture.convertToFormat(QImage::Format_ARGB32_Premultiplied);

        // A middle piece of a rounded bar is stretched under the dialog's
        // options: it carries no icon (its two ends do), only the bar's shading.
        if (iconRect.isEmpty()) {
            QVERIFY2(QFileInfo(image).completeBaseName().startsWith(QStringLiteral("middle")), qPrintable(image));
            QVERIFY(picture.pixel(0, 0) != picture.pixel(0, picture.height() - 1));
            return;
        }
        QVERIFY(QRect(QPoint(), picture.size()).contains(iconRect));
        QString why;
        QVERIFY2(showsIcon(picture, {image, svg, iconRect}, &why), qPrintable(why));

        // Nor does it look like a plain placeholder of its colour.
        const QImage placeholder = plainPlaceholder(picture.size(), QColor(picture.pixel(iconRect.center())));
        QVERIFY2(meanDifference(picture, placeholder) > 20, "looks like a plain placeholder");
    }

    // The check itself: a plain placeholder where an image should be fails it.
    void aPlainPlaceholderFailsTheCheck_data()
    {
        QTest::addColumn<QString>("svg");
        QTest::addColumn<QSize>("size");
        QTest::addColumn<QColor>("colour");
        QTest::newRow("toolbar button") << QStringLiteral(ICON_THEME_DIR "/actions/22/view-refresh.svg") << QSize(40, 40) << QColor(0x2f, 0x80, 0xed);
        QTest::newRow("wrong answer") << QStringLiteral(ICON_THEME_DIR "/status/64/dialog-error.svg") << QSize(180, 178) << QColor(0xeb, 0x57, 0x57);
        QTest::newRow("network") << QStringLiteral(ICON_THEME_DIR "/status/22/network-wireless-disconnected.svg") << QSize(48, 48) << QColor(0xcc, 0xcc, 0xcc);
    }

    void aPlainPlaceholderFailsTheCheck()
    {
        QFETCH(QString, svg);
        QFETCH(QSize, size);
        QFETCH(QColor, colour);
        const QImage placeholder = plainPlaceholder(size, colour);
        const qreal side = qMin(size.width(), size.height()) * 0.8;
        const QRect rect(int((size.width() - side) / 2), int((size.height() - side) / 2), int(side), int(side));
        QString why;
        QVERIFY2(!showsIcon(placeholder, {QString(), svg, rect}, &why), qPrintable(why));
    }
};

QTEST_MAIN(TestIconTheme)
#include "tst_icontheme.moc"
