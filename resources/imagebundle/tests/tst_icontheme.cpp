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

#include <cmath>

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
            // ":/<prefix>/<name>": the client's pictures as compiled into it (this
            // test links them), the libraries' as drawn.
            const QString resource = fields.value(0);
            entry.image = QFile::exists(resource) ? resource : QDir(bundle).filePath(resource.mid(2));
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

// How closely the picture follows the icon's shape in rect: the correlation
// between the icon's coverage and each pixel's distance (premultiplied colour
// and opacity) from the mean of the pixels the icon leaves uncovered, and how
// far the covered pixels' mean lies from that. Whatever the look (the icon in
// one colour, in white on a plate, faint on a surface, in its own colours),
// the pixels the icon covers differ from those around it in proportion.
struct Agreement
{
    double correlation = 0;
    int contrast = 0;
};

int distance4(QRgb a, QRgb b)
{
    return distance(a, b) + qAbs(qAlpha(a) - qAlpha(b));
}

Agreement agreement(const QImage &picture, const QRect &rect, const QImage &shape)
{
    int maxCoverage = 0;
    for (int y = 0; y < rect.height(); ++y)
        for (int x = 0; x < rect.width(); ++x)
            maxCoverage = qMax(maxCoverage, qAlpha(shape.pixel(x, y)));
    Agreement result;
    if (maxCoverage == 0)
        return result;
    // The uncovered pixels' mean and the fully covered pixels' mean.
    double sums[2][4] = {{0, 0, 0, 0}, {0, 0, 0, 0}};
    int counts[2] = {0, 0};
    for (int y = 0; y < rect.height(); ++y) {
        for (int x = 0; x < rect.width(); ++x) {
            const int coverage = qAlpha(shape.pixel(x, y));
            const int side = coverage * 20 <= maxCoverage ? 0 : coverage * 4 >= maxCoverage * 3 ? 1 : -1;
            if (side < 0)
                continue;
            const QRgb px = picture.pixel(rect.x() + x, rect.y() + y);
            sums[side][0] += qRed(px);
            sums[side][1] += qGreen(px);
            sums[side][2] += qBlue(px);
            sums[side][3] += qAlpha(px);
            ++counts[side];
        }
    }
    if (counts[0] == 0 || counts[1] == 0)
        return result;
    QRgb means[2];
    for (int side = 0; side < 2; ++side)
        means[side] = qRgba(int(sums[side][0] / counts[side]), int(sums[side][1] / counts[side]),
                            int(sums[side][2] / counts[side]), int(sums[side][3] / counts[side]));
    result.contrast = distance4(means[0], means[1]);
    // Pearson's correlation of coverage and distance over the whole rect.
    double n = 0, sc = 0, sd = 0, scc = 0, sdd = 0, scd = 0;
    for (int y = 0; y < rect.height(); ++y) {
        for (int x = 0; x < rect.width(); ++x) {
            const double c = qAlpha(shape.pixel(x, y));
            const double d = distance4(picture.pixel(rect.x() + x, rect.y() + y), means[0]);
            n += 1;
            sc += c;
            sd += d;
            scc += c * c;
            sdd += d * d;
            scd += c * d;
        }
    }
    const double varC = n * scc - sc * sc, varD = n * sdd - sd * sd;
    if (varC > 0 && varD > 0)
        result.correlation = (n * scd - sc * sd) / std::sqrt(varC * varD);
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

// Whether the picture shows the icon: its colours follow the icon's shape. A
// picture drawn from the icon follows it by 0.85 and more (the lowest: an icon
// in its own many colours); a placeholder's ring, by chance near an icon's
// shape, by 0.35 at most.
constexpr double kLeastCorrelation = 0.75;
constexpr int kLeastContrast = 24;

bool showsIcon(const QImage &picture, const Entry &entry, QString *why)
{
    const Agreement a = agreement(picture, entry.iconRect, shapeOf(entry.svg, entry.iconRect.size()));
    *why = QStringLiteral("the pixels follow the icon's shape by a correlation of %1, contrast %2")
               .arg(a.correlation, 0, 'f', 2)
               .arg(a.contrast);
    return a.correlation >= kLeastCorrelation && a.contrast >= kLeastContrast;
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
