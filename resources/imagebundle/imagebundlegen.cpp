// Build-time tool: draws the bundles' images from an icon theme. Each image
// name is looked up in a table (icons.txt) that names the theme's icon, the
// look and the colour; the icon's SVG is rendered with Qt SVG at the size the
// widgets show the image, so nothing is scaled up. Every PNG carries its
// source ("Source": the icon's file in the theme, "IconRect": where it lies)
// for the bundle's test.
//
// imagebundlegen <out dir> <qrc file> <theme dir> <icon table> (<resource prefix> <list file>)...
// imagebundlegen --file <out file> loading.gif   (the one image the programs read from disk)

#include <QBuffer>
#include <QByteArray>
#include <QColor>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFont>
#include <QGuiApplication>
#include <QHash>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRegularExpression>
#include <QSaveFile>
#include <QString>
#include <QStringList>
#include <QSvgRenderer>
#include <QTextStream>
#include <QTransform>
#include <QVector>

#include <cmath>
#include <cstdio>

namespace {

enum class State { Normal, Hover, Pressed, Disabled, Checked };

enum class Look { Bar, Ink, Badge, Full, Surface, Corner, Tab, CapLeft, CapRight, Band };

struct IconRow
{
    QString icon; // relative to the theme folder, without .svg
    Look look = Look::Ink;
    QColor colour;
    QSize size;
};

struct ImageSpec
{
    QString name;    // as listed, with folder and extension
    QString caption; // the first word of a tab's name
    State state = State::Normal;
    bool unselected = false;
    IconRow row;
    QString svgPath;
};

const QColor kAccent(0x00, 0x99, 0xff);

bool fail(const QString &message)
{
    std::fprintf(stderr, "imagebundlegen: %s\n", qPrintable(message));
    return false;
}

bool lookOf(const QString &text, Look *look)
{
    static const QHash<QString, Look> looks = {
        {QStringLiteral("bar"), Look::Bar},         {QStringLiteral("ink"), Look::Ink},
        {QStringLiteral("badge"), Look::Badge},     {QStringLiteral("full"), Look::Full},
        {QStringLiteral("surface"), Look::Surface}, {QStringLiteral("corner"), Look::Corner},
        {QStringLiteral("tab"), Look::Tab},         {QStringLiteral("capl"), Look::CapLeft},
        {QStringLiteral("capr"), Look::CapRight},   {QStringLiteral("band"), Look::Band},
    };
    const auto it = looks.constFind(text);
    if (it == looks.constEnd())
        return false;
    *look = *it;
    return true;
}

bool readTable(const QString &path, QHash<QString, IconRow> *table)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return fail(QStringLiteral("cannot read %1").arg(path));
    int lineNumber = 0;
    for (const QString &raw : QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'))) {
        ++lineNumber;
        const QString line = raw.trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char('#')))
            continue;
        const QStringList fields = line.split(QRegularExpression(QStringLiteral("\\s+")));
        IconRow row;
        const QStringList size = fields.value(4).split(QLatin1Char('x'));
        if (fields.size() != 5 || !lookOf(fields.at(2), &row.look) || !QColor::isValidColor(fields.at(3))
            || size.size() != 2 || size.at(0).toInt() <= 0 || size.at(1).toInt() <= 0)
            return fail(QStringLiteral("%1:%2: expected <name> <icon> <look> <colour> <w>x<h>").arg(path).arg(lineNumber));
        row.icon = fields.at(1);
        row.colour = QColor(fields.at(3));
        row.size = QSize(size.at(0).toInt(), size.at(1).toInt());
        table->insert(fields.at(0).toLower(), row);
    }
    return true;
}

State stateOf(QString &stem)
{
    struct Suffix { const char *text; State state; };
    static const Suffix suffixes[] = {
        {"_normal", State::Normal}, {"_hover", State::Hover}, {"_pressed", State::Pressed},
        {"_perssed", State::Pressed}, {"_disabled", State::Disabled}, {"_checked", State::Checked},
        {"_active", State::Checked}, {"normal", State::Normal}, {"hover", State::Hover},
        {"pressed", State::Pressed},
    };
    for (const Suffix &suffix : suffixes) {
        const QString text = QString::fromLatin1(suffix.text);
        if (stem.size() > text.size() && stem.endsWith(text, Qt::CaseInsensitive)) {
            stem.chop(text.size());
            return suffix.state;
        }
    }
    return State::Normal;
}

// The row of a listed name: its name without extension, then without its state
// ("_*" rows first), then without its trailing "_word" parts.
bool specFor(const QString &name, const QString &themeDir, const QHash<QString, IconRow> &table, ImageSpec *spec)
{
    spec->name = name;
    const QFileInfo info(name);
    const QString folder = info.path() == QLatin1String(".") ? QString() : info.path() + QLatin1Char('/');
    QString base = folder + info.completeBaseName();
    QStringList keys{base};
    QString stem = base;
    spec->state = stateOf(stem);
    if (stem != base)
        keys << stem + QStringLiteral("_*");
    for (QString key = stem;;) {
        keys << key;
        const int cut = key.lastIndexOf(QLatin1Char('_'));
        if (cut <= int(folder.size()))
            break;
        key.truncate(cut);
    }
    bool found = false;
    for (const QString &key : qAsConst(keys)) {
        const auto it = table.constFind(key.toLower());
        if (it != table.constEnd()) {
            spec->row = *it;
            found = true;
            break;
        }
    }
    if (!found)
        return fail(QStringLiteral("no icon for %1 in the icon table").arg(name));
    spec->unselected = name.contains(QStringLiteral("未选中"));
    const QString first = info.completeBaseName().section(QLatin1Char('_'), 0, 0);
    if (first.toLatin1() != first.toUtf8()) // a word of the page, shown on the tab
        spec->caption = first;
    spec->svgPath = QDir(themeDir).filePath(spec->row.icon + QStringLiteral(".svg"));
    if (!QFileInfo::exists(spec->svgPath))
        return fail(QStringLiteral("%1: the icon theme has no %2").arg(name, spec->svgPath));
    return true;
}

QColor shade(const QColor &base, State state, bool onDark)
{
    switch (state) {
    case State::Normal: return base;
    case State::Hover: return onDark ? QColor(0x9a, 0xd7, 0xff) : base.lighter(118);
    case State::Pressed: return onDark ? QColor(0x33, 0xad, 0xff) : base.darker(125);
    case State::Checked: return onDark ? kAccent : base.darker(112);
    case State::Disabled: return QColor(0x9e, 0x9e, 0x9e);
    }
    return base;
}

bool isDark(const QColor &colour)
{
    return colour.lightness() < 128;
}

// The icon drawn into rect, in its own colours or all in one colour.
void drawIcon(QPainter &painter, const ImageSpec &spec, const QRectF &rect, const QColor &colour = QColor())
{
    QSvgRenderer renderer(spec.svgPath);
    const QSize side = rect.size().toSize();
    QImage icon(side, QImage::Format_ARGB32_Premultiplied);
    icon.fill(Qt::transparent);
    {
        QPainter p(&icon);
        p.setRenderHint(QPainter::Antialiasing);
        QSizeF drawn = renderer.viewBoxF().size();
        drawn.scale(QSizeF(side), Qt::KeepAspectRatio);
        renderer.render(&p, QRectF(QPointF((side.width() - drawn.width()) / 2, (side.height() - drawn.height()) / 2), drawn));
        if (colour.isValid()) {
            p.setCompositionMode(QPainter::CompositionMode_SourceIn);
            p.fillRect(icon.rect(), colour);
        }
    }
    painter.drawImage(rect.topLeft(), icon);
}

// On whole pixels: an icon placed between pixels blurs.
QRectF centred(const QSizeF &outer, qreal side)
{
    return QRectF(std::floor((outer.width() - side) / 2), std::floor((outer.height() - side) / 2), side, side);
}

// The theme draws each line icon for a few sizes (16, 22, 32 ...), its strokes
// on that size's pixel grid; drawn at one of these sizes or a whole multiple
// of it, the icon stays sharp, and scaled by any other factor it blurs. So the
// side nearest the one wanted among those that fit the room, from the sizes
// the theme has of this icon (spec->svgPath becomes that size's file); the
// wanted side itself when none fits. Large pictures scale smoothly as they are.
qreal crispSide(ImageSpec *spec, qreal wanted, qreal room)
{
    constexpr qreal kLargeSide = 64;
    const QStringList parts = spec->row.icon.split(QLatin1Char('/'));
    if (parts.size() != 3 || wanted > kLargeSide)
        return std::round(wanted);
    const QString themeDir = QFileInfo(spec->svgPath).absolutePath().section(QLatin1Char('/'), 0, -3);
    qreal best = 0;
    QString bestFile;
    for (const int native : {16, 22, 32, 48, 64}) {
        const QString file = QStringLiteral("%1/%2/%3/%4.svg").arg(themeDir, parts.at(0)).arg(native).arg(parts.at(2));
        if (!QFileInfo::exists(file))
            continue;
        for (int times = 1; times <= 3 && times * native <= room; ++times) {
            const qreal side = times * native;
            if (bestFile.isEmpty() || qAbs(side - wanted) < qAbs(best - wanted)) {
                best = side;
                bestFile = file;
            }
        }
    }
    if (bestFile.isEmpty())
        return std::round(wanted);
    spec->svgPath = bestFile;
    return best;
}

QLinearGradient verticalGradient(const QRectF &r, const QColor &base)
{
    QLinearGradient gradient(r.topLeft(), r.bottomLeft());
    gradient.setColorAt(0, base.lighter(isDark(base) ? 135 : 103));
    gradient.setColorAt(1, base.darker(isDark(base) ? 115 : 104));
    return gradient;
}

// The image, where its icon lies in it and the icon file drawn there.
QImage drawImage(ImageSpec spec, QRectF *iconRect, QString *iconFile, qreal turn = 0)
{
    const QSize size = spec.row.size;
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    const QRectF r(0, 0, size.width(), size.height());
    const qreal minSide = qMin(r.width(), r.height());
    const QColor base = spec.row.colour;
    QRectF icon;

    switch (spec.row.look) {
    case Look::Bar:
        icon = centred(r.size(), crispSide(&spec, minSide * 0.62, minSide));
        drawIcon(p, spec, icon, shade(base, spec.state, true));
        break;
    case Look::Ink:
        icon = centred(r.size(), crispSide(&spec, minSide * 0.84, minSide));
        drawIcon(p, spec, icon, shade(base, spec.state, false));
        break;
    case Look::Full: {
        icon = centred(r.size(), crispSide(&spec, minSide * 0.9, minSide));
        drawIcon(p, spec, icon);
        p.setCompositionMode(QPainter::CompositionMode_SourceAtop);
        if (spec.state == State::Hover)
            p.fillRect(r, QColor(255, 255, 255, 50));
        else if (spec.state == State::Pressed || spec.state == State::Checked)
            p.fillRect(r, QColor(0, 0, 0, 45));
        else if (spec.state == State::Disabled)
            p.fillRect(r, QColor(158, 158, 158, 170));
        if (base.hslSaturation() == 0) {
            // A grey colour asks for the icon without its colours.
            p.end();
            for (int y = 0; y < image.height(); ++y) {
                auto *line = reinterpret_cast<QRgb *>(image.scanLine(y));
                for (int x = 0; x < image.width(); ++x) {
                    const int grey = qGray(line[x]); // premultiplied in, premultiplied out
                    line[x] = qRgba(grey, grey, grey, qAlpha(line[x]));
                }
            }
            *iconRect = icon;
            *iconFile = spec.svgPath;
            return image;
        }
        break;
    }
    case Look::Badge: {
        const QColor plate = shade(base, spec.state, false);
        const QRectF circle = centred(r.size(), minSide - 2);
        QLinearGradient gradient(circle.topLeft(), circle.bottomLeft());
        gradient.setColorAt(0, plate.lighter(112));
        gradient.setColorAt(1, plate.darker(108));
        p.setPen(Qt::NoPen);
        p.setBrush(gradient);
        p.drawEllipse(circle);
        // The plate's inner square is 0.7 of it; an icon leaves its own margin.
        icon = centred(r.size(), crispSide(&spec, minSide * 0.56, minSide * 0.75));
        drawIcon(p, spec, icon, Qt::white);
        break;
    }
    case Look::Surface:
    case Look::Corner: {
        p.fillRect(r, verticalGradient(r, base));
        QColor faint = isDark(base) ? QColor(Qt::white) : base.darker(190);
        faint.setAlpha(isDark(base) ? 90 : 160);
        if (spec.row.look == Look::Surface) {
            icon = centred(r.size(), crispSide(&spec, minSide * 0.28, minSide * 0.34));
        } else {
            const qreal wanted = qMin(40.0, r.height() * 0.22);
            const qreal side = crispSide(&spec, wanted, wanted * 1.2);
            icon = QRectF(12, 12, side, side);
            p.setPen(QPen(base.darker(115), 1));
            p.setBrush(Qt::NoBrush);
            p.drawRect(r.adjusted(0.5, 0.5, -0.5, -0.5));
        }
        drawIcon(p, spec, icon, faint);
        break;
    }
    case Look::Tab: {
        const QColor plate = spec.unselected ? QColor(Qt::white) : shade(base, spec.state, false);
        const QColor ink = spec.unselected ? shade(base, spec.state, false) : QColor(Qt::white);
        p.setPen(spec.unselected ? QPen(ink, 1) : Qt::NoPen);
        p.setBrush(plate);
        p.drawRoundedRect(r.adjusted(0.5, 0.5, -0.5, -0.5), r.height() / 2, r.height() / 2);
        const qreal side = crispSide(&spec, r.height() * 0.6, r.height() * 0.8);
        if (spec.caption.isEmpty()) {
            icon = centred(r.size(), side);
        } else {
            icon = QRectF(std::round(r.height() * 0.35), std::floor((r.height() - side) / 2), side, side);
            QFont font(QStringLiteral("Noto Sans CJK SC"));
            font.setPixelSize(qRound(r.height() * 0.42));
            p.setFont(font);
            p.setPen(ink);
            p.drawText(QRectF(icon.right() + 6, 0, r.width() - icon.right() - 10, r.height()),
                       Qt::AlignVCenter | Qt::AlignLeft, spec.caption);
        }
        drawIcon(p, spec, icon, ink);
        break;
    }
    case Look::CapLeft:
    case Look::CapRight:
    case Look::Band: {
        const QColor plate = shade(base, spec.state, false);
        QPainterPath bar;
        if (spec.row.look == Look::Band) {
            bar.addRect(r);
        } else {
            const qreal x = spec.row.look == Look::CapLeft ? 0 : -r.width();
            bar.addRoundedRect(QRectF(x, 0, r.width() * 2, r.height()), r.width(), r.width());
        }
        p.setPen(Qt::NoPen);
        p.fillPath(bar.intersected([&] { QPainterPath clip; clip.addRect(r); return clip; }()), verticalGradient(r, plate));
        if (spec.row.look != Look::Band) {
            icon = centred(r.size(), crispSide(&spec, r.width() * 0.5, r.width() * 0.6));
            drawIcon(p, spec, icon, Qt::white);
        }
        break;
    }
    }
    p.end();
    if (turn != 0) {
        // An animation's frame: the image turned about its centre.
        QImage turned(size, QImage::Format_ARGB32_Premultiplied);
        turned.fill(Qt::transparent);
        QPainter t(&turned);
        t.setRenderHint(QPainter::SmoothPixmapTransform);
        t.translate(r.center());
        t.rotate(turn);
        t.translate(-r.center());
        t.drawImage(0, 0, image);
        image = turned;
    }
    *iconRect = icon;
    *iconFile = spec.svgPath;
    return image;
}

// GIF89a writer for the animated images: each frame with its own 256-colour
// table (Qt's quantiser), one entry of it transparent; LZW codes kept at 9 bits
// by clearing the table before it grows (valid, if not small).
class GifWriter
{
public:
    static QByteArray write(const QVector<QImage> &frames, int delayCs)
    {
        const int width = frames.first().width(), height = frames.first().height();
        QByteArray out("GIF89a");
        appendWord(out, width);
        appendWord(out, height);
        out.append(char(0x00)); // no global table
        out.append(char(0));
        out.append(char(0));
        out.append("\x21\xff\x0bNETSCAPE2.0\x03\x01\x00\x00\x00", 19); // loop forever

        for (const QImage &frame : frames) {
            const QImage indexed = frame.convertToFormat(QImage::Format_ARGB32)
                                       .convertToFormat(QImage::Format_Indexed8, Qt::DiffuseDither);
            QVector<QRgb> table = indexed.colorTable();
            table.resize(256);
            // Every entry that is mostly see-through becomes the one transparent entry.
            int transparent = -1;
            QVector<int> remap(256);
            for (int i = 0; i < 256; ++i) {
                remap[i] = i;
                if (i < indexed.colorCount() && qAlpha(indexed.color(i)) < 128) {
                    if (transparent < 0)
                        transparent = i;
                    remap[i] = transparent;
                }
            }
            QByteArray pixels;
            pixels.reserve(width * height);
            for (int y = 0; y < height; ++y) {
                const uchar *line = indexed.constScanLine(y);
                for (int x = 0; x < width; ++x)
                    pixels.append(char(remap.at(line[x])));
            }
            out.append("\x21\xf9\x04", 3);
            out.append(char(transparent >= 0 ? 0x09 : 0x08)); // restore to background
            appendWord(out, delayCs);
            out.append(char(transparent >= 0 ? transparent : 0));
            out.append(char(0));
            out.append(char(0x2c));
            appendWord(out, 0);
            appendWord(out, 0);
            appendWord(out, width);
            appendWord(out, height);
            out.append(char(0x87)); // a local table of 256 entries
            for (QRgb c : qAsConst(table))
                out.append(char(qRed(c))).append(char(qGreen(c))).append(char(qBlue(c)));
            out.append(char(8)); // minimum code size
            const QByteArray data = lzw(pixels);
            for (int pos = 0; pos < data.size(); pos += 255) {
                const QByteArray block = data.mid(pos, 255);
                out.append(char(block.size()));
                out.append(block);
            }
            out.append(char(0));
        }
        out.append(char(0x3b));
        return out;
    }

private:
    static void appendWord(QByteArray &out, int value)
    {
        out.append(char(value & 0xff));
        out.append(char((value >> 8) & 0xff));
    }

    static QByteArray lzw(const QByteArray &pixels)
    {
        QByteArray out;
        quint32 buffer = 0;
        int bits = 0;
        auto put = [&](int code) {
            buffer |= quint32(code) << bits;
            bits += 9;
            while (bits >= 8) {
                out.append(char(buffer & 0xff));
                buffer >>= 8;
                bits -= 8;
            }
        };
        const int clear = 256, end = 257;
        int sinceClear = 0;
        put(clear);
        for (char px : pixels) {
            if (sinceClear == 250) {
                put(clear);
                sinceClear = 0;
            }
            put(quint8(px));
            ++sinceClear;
        }
        put(end);
        if (bits > 0)
            out.append(char(buffer & 0xff));
        return out;
    }
};

// Writes the file unless it holds the content already (its time stamp then
// stays, so nothing built from it runs again); *changed tells which.
bool writeFile(const QString &path, const QByteArray &content, bool *changed = nullptr, bool force = false)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile existing(path);
    const bool same = existing.open(QIODevice::ReadOnly) && existing.readAll() == content;
    if (changed)
        *changed = !same;
    if (same && !force)
        return true;
    existing.close();
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    file.write(content);
    return file.commit();
}

QByteArray encodePng(const QImage &image)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// The loading animation the programs read from disk: a ring of dots, the
// bright one going round with a fading trail, on a transparent ground.
QByteArray loadingAnimation(const QSize &size)
{
    const int dots = 8;
    const QColor accent(0x2f, 0x80, 0xed);
    QVector<QImage> frames;
    for (int step = 0; step < dots; ++step) {
        QImage image(size, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QPainter p(&image);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        const QPointF c(size.width() / 2.0, size.height() / 2.0);
        const qreal ring = qMin(size.width(), size.height()) * 0.36;
        const qreal dot = qMin(size.width(), size.height()) * 0.07;
        for (int i = 0; i < dots; ++i) {
            const int behind = (step - i + dots) % dots;
            p.setBrush(accent.lighter(100 + behind * 18));
            const qreal angle = M_PI / 2 - i * 2 * M_PI / dots;
            p.drawEllipse(QPointF(c.x() + ring * std::cos(angle), c.y() - ring * std::sin(angle)),
                          dot * (1.0 - behind * 0.06), dot * (1.0 - behind * 0.06));
        }
        frames << image;
    }
    return GifWriter::write(frames, 10);
}

} // namespace

int main(int argc, char *argv[])
{
    if (argc == 4 && QByteArray(argv[1]) == "--file") {
        const QString file = QString::fromLocal8Bit(argv[2]);
        if (QByteArray(argv[3]) != "loading.gif") {
            std::fprintf(stderr, "imagebundlegen: no drawing of %s on disk\n", argv[3]);
            return 2;
        }
        if (!writeFile(file, loadingAnimation(QSize(88, 88)))) {
            std::fprintf(stderr, "imagebundlegen: cannot write %s\n", qPrintable(file));
            return 1;
        }
        return 0;
    }
    if (argc < 7 || (argc - 5) % 2 != 0) {
        std::fprintf(stderr, "usage: imagebundlegen <out dir> <qrc file> <theme dir> <icon table> (<prefix> <list file>)...\n");
        return 2;
    }
    // Text on the tabs needs the font database, which needs an application.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const QString outDir = QString::fromLocal8Bit(argv[1]);
    const QString qrcPath = QString::fromLocal8Bit(argv[2]);
    const QString themeDir = QString::fromLocal8Bit(argv[3]);
    QHash<QString, IconRow> table;
    if (!readTable(QString::fromLocal8Bit(argv[4]), &table))
        return 1;

    QString qrc;
    QTextStream xml(&qrc);
    xml << "<!DOCTYPE RCC><RCC version=\"1.0\">\n";
    // name, icon file, where the icon lies: what the bundle's test compares.
    QString sources;
    QTextStream manifest(&sources);
    bool imagesChanged = false;
    for (int i = 5; i + 1 < argc; i += 2) {
        const QString prefix = QString::fromLocal8Bit(argv[i]);
        QFile list(QString::fromLocal8Bit(argv[i + 1]));
        if (!list.open(QIODevice::ReadOnly | QIODevice::Text)) {
            std::fprintf(stderr, "imagebundlegen: cannot read %s\n", argv[i + 1]);
            return 1;
        }
        const QString folder = QString(prefix).remove(QLatin1Char(':')).remove(QRegularExpression(QStringLiteral("^/+|/+$")));
        xml << "  <qresource prefix=\"/" << folder << "\">\n";
        for (const QString &raw : QString::fromUtf8(list.readAll()).split(QLatin1Char('\n'))) {
            const QString name = raw.trimmed();
            if (name.isEmpty() || name.startsWith(QLatin1Char('#')))
                continue;
            const QString relative = folder + QLatin1Char('/') + name;
            const QString file = QDir(outDir).filePath(relative);
            ImageSpec spec;
            if (!specFor(name, themeDir, table, &spec))
                return 1;
            QRectF iconRect;
            QString iconFile;
            QByteArray bytes;
            if (name.endsWith(QLatin1String(".gif"))) {
                // A loading picture turns; any other pulses.
                const bool turns = spec.row.icon.endsWith(QLatin1String("refresh"));
                QVector<QImage> frames;
                for (int step = 0; step < 8; ++step) {
                    ImageSpec frame = spec;
                    if (!turns)
                        frame.row.colour = spec.row.colour.lighter(100 + (step < 4 ? step : 8 - step) * 8);
                    frames << drawImage(frame, &iconRect, &iconFile, turns ? step * 45.0 : 0.0);
                }
                bytes = GifWriter::write(frames, turns ? 8 : 15);
            } else {
                bytes = encodePng(drawImage(spec, &iconRect, &iconFile));
            }
            bool changed = false;
            if (!writeFile(file, bytes, &changed)) {
                std::fprintf(stderr, "imagebundlegen: cannot write %s\n", qPrintable(file));
                return 1;
            }
            imagesChanged = imagesChanged || changed;
            const QRect r = iconRect.toRect();
            manifest << ":/" << relative << '\t' << iconFile << '\t' << r.x() << ',' << r.y() << ',' << r.width()
                     << ',' << r.height() << '\n';
            xml << "    <file alias=\"" << name.toHtmlEscaped() << "\">"
                << QDir(QFileInfo(qrcPath).absolutePath()).relativeFilePath(file).toHtmlEscaped() << "</file>\n";
        }
        xml << "  </qresource>\n";
    }
    xml << "</RCC>\n";
    xml.flush();
    manifest.flush();
    // The resource compiler runs when the .qrc is newer: a changed picture
    // makes it newer even when the list of files stayed.
    if (!writeFile(qrcPath, qrc.toUtf8(), nullptr, imagesChanged)
        || !writeFile(QFileInfo(qrcPath).absolutePath() + QStringLiteral("/sources.tsv"), sources.toUtf8())) {
        std::fprintf(stderr, "imagebundlegen: cannot write %s\n", qPrintable(qrcPath));
        return 1;
    }
    return 0;
}
