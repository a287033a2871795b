// Build-time tool: draws the client's image bundle as plain, consistent
// pictures (one colour family per image, darker when pressed, lighter on
// hover, grey when disabled) and writes the .qrc that compiles them in.
//
// imagebundlegen <out dir> <qrc file> (<resource prefix> <list file>)...
// imagebundlegen --file <out file> <name>   (one image the programs read from disk)

#include <QBuffer>
#include <QByteArray>
#include <QColor>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>
#include <QSaveFile>
#include <QString>
#include <QStringList>
#include <QTextStream>
#include <QVector>

#include <cmath>
#include <cstdio>

namespace {

enum class State { Normal, Hover, Pressed, Disabled, Checked };

struct ImageSpec
{
    QString stem;  // name without folder, state and extension, lower case
    State state = State::Normal;
    QSize size;
    QColor base;
};

const QVector<QColor> &palette()
{
    static const QVector<QColor> colours = {
        QColor(0x2f, 0x80, 0xed), QColor(0x27, 0xae, 0x60), QColor(0xf2, 0x99, 0x4a),
        QColor(0xeb, 0x57, 0x57), QColor(0x9b, 0x51, 0xe0), QColor(0x56, 0xcc, 0xf2),
        QColor(0xf2, 0xc9, 0x4c), QColor(0x4f, 0x4f, 0x4f),
    };
    return colours;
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

bool has(const QString &stem, const char *word)
{
    return stem.contains(QString::fromUtf8(word), Qt::CaseInsensitive);
}

QSize sizeFor(const QString &name, const QString &stem)
{
    if (has(stem, "background") || has(stem, "backgrond"))
        return {320, 180};
    if (has(stem, "praise--"))
        return {480, 480};
    if (has(stem, "raindrop"))
        return {100, 80};
    if (has(stem, "redenvelope") || has(stem, "redpacket") || has(stem, "gold") || has(stem, "praise"))
        return {96, 96};
    if (has(stem, "课程列表") || has(stem, "我的课程"))
        return {120, 36};
    if (name.startsWith(QLatin1String("speed/")))
        return {32, 20};
    if (has(stem, "logo") || has(stem, "检测中") || has(stem, "无网络") || has(stem, "未知")
        || has(stem, "abnormity") || has(stem, "waitconnect") || has(stem, "stopanswer"))
        return {64, 64};
    if (has(stem, "极") || has(stem, "较") || has(stem, "一般") || has(stem, "非常差")
        || has(stem, "photo") || has(stem, "mobile") || has(stem, "microphone") || has(stem, "mycourse"))
        return {48, 48};
    if (has(stem, "title") || has(stem, "verification"))
        return {160, 40};
    if (has(stem, "rotundity"))
        return {24, 24};
    return {32, 32};
}

QColor colourFor(const QString &stem, State state)
{
    QColor base;
    if (has(stem, "incorrect") || has(stem, "mistake") || has(stem, "close") || has(stem, "hangup")
        || has(stem, "red") || has(stem, "极差") || has(stem, "非常差"))
        base = palette().at(3);
    else if (has(stem, "correct") || has(stem, "极好") || has(stem, "较好"))
        base = palette().at(1);
    else if (has(stem, "gold") || has(stem, "star") || has(stem, "praise"))
        base = palette().at(6);
    else
        base = palette().at(int(qHash(stem) % uint(palette().size())));

    switch (state) {
    case State::Normal: return base;
    case State::Hover: return base.lighter(125);
    case State::Pressed: return base.darker(135);
    case State::Disabled: return QColor(0xbd, 0xbd, 0xbd);
    case State::Checked: return base.darker(115);
    }
    return base;
}

// A white symbol on the image's face, chosen by what the name says.
void drawGlyph(QPainter &p, const ImageSpec &spec, const QRectF &r)
{
    QPen pen(Qt::white, qMax(2.0, r.width() / 10.0), Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    p.setPen(pen);
    p.setBrush(Qt::NoBrush);
    const QString &s = spec.stem;
    const QPointF c = r.center();
    const qreal w = r.width(), h = r.height();

    if (has(s, "incorrect") || has(s, "mistake") || has(s, "close") || has(s, "clear")) {
        p.drawLine(QPointF(r.left() + w * .3, r.top() + h * .3), QPointF(r.right() - w * .3, r.bottom() - h * .3));
        p.drawLine(QPointF(r.right() - w * .3, r.top() + h * .3), QPointF(r.left() + w * .3, r.bottom() - h * .3));
    } else if (has(s, "correct") || has(s, "checked") || has(s, "verification")) {
        p.drawPolyline(QPolygonF({QPointF(r.left() + w * .25, c.y()), QPointF(c.x() - w * .05, r.bottom() - h * .28),
                                  QPointF(r.right() - w * .22, r.top() + h * .28)}));
    } else if (has(s, "minimized")) {
        p.drawLine(QPointF(r.left() + w * .28, c.y()), QPointF(r.right() - w * .28, c.y()));
    } else if (has(s, "fullscreenexit") || has(s, "exitfullscreen")) {
        p.drawRect(QRectF(r.left() + w * .35, r.top() + h * .35, w * .3, h * .3));
    } else if (has(s, "fullscreen")) {
        p.drawRect(QRectF(r.left() + w * .25, r.top() + h * .25, w * .5, h * .5));
    } else if (s == QLatin1String("back")) {
        p.drawPolyline(QPolygonF({QPointF(c.x() + w * .1, r.top() + h * .25), QPointF(c.x() - w * .15, c.y()),
                                  QPointF(c.x() + w * .1, r.bottom() - h * .25)}));
    } else if (has(s, "down")) {
        p.drawPolyline(QPolygonF({QPointF(r.left() + w * .28, c.y() - h * .1), QPointF(c.x(), c.y() + h * .15),
                                  QPointF(r.right() - w * .28, c.y() - h * .1)}));
    } else if (has(s, "speedup")) {
        p.drawPolyline(QPolygonF({QPointF(r.left() + w * .3, r.top() + h * .25), QPointF(c.x(), c.y()),
                                  QPointF(r.left() + w * .3, r.bottom() - h * .25)}));
        p.drawPolyline(QPolygonF({QPointF(c.x(), r.top() + h * .25), QPointF(r.right() - w * .3, c.y()),
                                  QPointF(c.x(), r.bottom() - h * .25)}));
    } else if (has(s, "speeddown")) {
        p.drawPolyline(QPolygonF({QPointF(r.right() - w * .3, r.top() + h * .25), QPointF(c.x(), c.y()),
                                  QPointF(r.right() - w * .3, r.bottom() - h * .25)}));
        p.drawPolyline(QPolygonF({QPointF(c.x(), r.top() + h * .25), QPointF(r.left() + w * .3, c.y()),
                                  QPointF(c.x(), r.bottom() - h * .25)}));
    } else if (has(s, "pause")) {
        p.drawLine(QPointF(c.x() - w * .1, r.top() + h * .3), QPointF(c.x() - w * .1, r.bottom() - h * .3));
        p.drawLine(QPointF(c.x() + w * .1, r.top() + h * .3), QPointF(c.x() + w * .1, r.bottom() - h * .3));
    } else if (has(s, "player")) {
        p.setBrush(Qt::white);
        p.drawPolygon(QPolygonF({QPointF(c.x() - w * .12, r.top() + h * .28), QPointF(c.x() + w * .18, c.y()),
                                 QPointF(c.x() - w * .12, r.bottom() - h * .28)}));
    } else if (has(s, "volume") || has(s, "silence")) {
        p.setBrush(Qt::white);
        p.drawPolygon(QPolygonF({QPointF(r.left() + w * .25, c.y() - h * .1), QPointF(c.x() - w * .05, c.y() - h * .1),
                                 QPointF(c.x() + w * .1, r.top() + h * .25), QPointF(c.x() + w * .1, r.bottom() - h * .25),
                                 QPointF(c.x() - w * .05, c.y() + h * .1), QPointF(r.left() + w * .25, c.y() + h * .1)}));
        if (has(s, "silence"))
            p.drawLine(QPointF(c.x() + w * .18, c.y() - h * .1), QPointF(r.right() - w * .2, c.y() + h * .1));
    } else if (has(s, "microphone") || has(s, "mobile")) {
        p.drawRoundedRect(QRectF(c.x() - w * .1, r.top() + h * .2, w * .2, h * .4), w * .1, w * .1);
        p.drawLine(QPointF(c.x(), r.top() + h * .62), QPointF(c.x(), r.bottom() - h * .2));
        if (has(s, "mute"))
            p.drawLine(QPointF(r.left() + w * .25, r.top() + h * .25), QPointF(r.right() - w * .25, r.bottom() - h * .25));
    } else if (has(s, "refresh")) {
        p.drawArc(QRectF(r.left() + w * .25, r.top() + h * .25, w * .5, h * .5), 30 * 16, 300 * 16);
    } else if (has(s, "setting")) {
        p.drawEllipse(c, w * .2, h * .2);
        p.drawEllipse(c, w * .05, h * .05);
    } else if (has(s, "logout") || has(s, "hangup")) {
        p.drawArc(QRectF(r.left() + w * .28, r.top() + h * .3, w * .44, h * .44), 120 * 16, 300 * 16);
        p.drawLine(QPointF(c.x(), r.top() + h * .22), QPointF(c.x(), c.y()));
    } else if (has(s, "star") || has(s, "gold") || has(s, "praise")) {
        QPolygonF star;
        for (int i = 0; i < 10; ++i) {
            const qreal radius = (i % 2 == 0 ? 0.32 : 0.14) * qMin(w, h);
            const qreal angle = M_PI / 2 + i * M_PI / 5;
            star << QPointF(c.x() + radius * std::cos(angle), c.y() - radius * std::sin(angle));
        }
        p.setBrush(Qt::white);
        p.drawPolygon(star);
    } else if (has(s, "red")) {
        p.drawRect(QRectF(r.left() + w * .3, r.top() + h * .22, w * .4, h * .56));
        p.drawEllipse(c, w * .08, h * .08);
    } else if (has(s, "barrage") || has(s, "danmu") || has(s, "emoji") || has(s, "colorfont")) {
        p.drawRoundedRect(QRectF(r.left() + w * .22, r.top() + h * .28, w * .56, h * .4), w * .08, w * .08);
    } else if (has(s, "cancelhands") || has(s, "hands")) {
        p.drawLine(QPointF(c.x(), r.top() + h * .22), QPointF(c.x(), r.bottom() - h * .22));
        p.drawLine(QPointF(c.x() - w * .15, c.y()), QPointF(c.x() + w * .15, c.y()));
    } else if (spec.size.width() <= 64 && spec.size.height() <= 64) {
        p.drawEllipse(c, w * .18, h * .18);
    }
}

QImage drawImage(const ImageSpec &spec)
{
    QImage image(spec.size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF r(0, 0, spec.size.width(), spec.size.height());
    const QString &s = spec.stem;

    if (has(s, "background") || has(s, "backgrond") || has(s, "praise--")) {
        // Large surfaces: a calm gradient with a thin frame, so text over it stays legible.
        QLinearGradient gradient(r.topLeft(), r.bottomRight());
        gradient.setColorAt(0, spec.base.lighter(170));
        gradient.setColorAt(1, spec.base.lighter(130));
        p.fillRect(r, gradient);
        p.setPen(QPen(spec.base, 2));
        p.drawRect(r.adjusted(1, 1, -1, -1));
        const qreal side = qMin(r.width(), r.height()) * 0.35;
        ImageSpec glyph = spec;
        glyph.size = QSize(int(side), int(side));
        p.setPen(Qt::NoPen);
        p.setBrush(spec.base);
        const QRectF centre(r.center().x() - side / 2, r.center().y() - side / 2, side, side);
        p.drawEllipse(centre);
        if (has(s, "praise"))
            drawGlyph(p, glyph, centre);
        return image;
    }

    p.setPen(Qt::NoPen);
    p.setBrush(spec.base);
    const bool round = has(s, "rotundity") || has(s, "photo") || has(s, "极") || has(s, "较")
                       || has(s, "一般") || has(s, "非常差") || has(s, "coin") || has(s, "gold");
    if (round)
        p.drawEllipse(r.adjusted(1, 1, -1, -1));
    else
        p.drawRoundedRect(r.adjusted(1, 1, -1, -1), qMin(r.width(), r.height()) / 5, qMin(r.width(), r.height()) / 5);
    const qreal side = qMin(r.width(), r.height());
    drawGlyph(p, spec, QRectF(r.center().x() - side / 2, r.center().y() - side / 2, side, side));
    return image;
}

// GIF89a writer for the one animated image: 8-bit palette, LZW codes kept at
// 9 bits by clearing the table before it grows (valid, if not small).
class GifWriter
{
public:
    static QByteArray write(const QVector<QImage> &frames, int delayCs)
    {
        QVector<QRgb> colours;
        QVector<QByteArray> indexed;
        for (const QImage &frame : frames) {
            const QImage argb = frame.convertToFormat(QImage::Format_ARGB32);
            QByteArray pixels;
            pixels.reserve(argb.width() * argb.height());
            for (int y = 0; y < argb.height(); ++y) {
                for (int x = 0; x < argb.width(); ++x) {
                    QRgb px = argb.pixel(x, y);
                    // Quantise to 3-3-2 levels and index 0 = transparent.
                    int index = 0;
                    if (qAlpha(px) >= 128) {
                        const QRgb q = qRgb(qRed(px) & 0xe0, qGreen(px) & 0xe0, qBlue(px) & 0xc0);
                        index = colours.indexOf(q) + 1;
                        if (index == 0 && colours.size() < 255) {
                            colours << q;
                            index = colours.size();
                        } else if (index == 0) {
                            index = 1;
                        }
                    }
                    pixels.append(char(index));
                }
            }
            indexed << pixels;
        }

        const int width = frames.first().width(), height = frames.first().height();
        QByteArray out("GIF89a");
        appendWord(out, width);
        appendWord(out, height);
        out.append(char(0xf7)); // global table of 256 entries
        out.append(char(0));
        out.append(char(0));
        for (int i = 0; i < 256; ++i) {
            const QRgb c = (i >= 1 && i - 1 < colours.size()) ? colours.at(i - 1) : qRgb(0, 0, 0);
            out.append(char(qRed(c))).append(char(qGreen(c))).append(char(qBlue(c)));
        }
        out.append("\x21\xff\x0bNETSCAPE2.0\x03\x01\x00\x00\x00", 19); // loop forever

        for (const QByteArray &pixels : indexed) {
            out.append("\x21\xf9\x04", 3);
            out.append(char(0x09)); // restore to background, transparent index given
            appendWord(out, delayCs);
            out.append(char(0));    // transparent index
            out.append(char(0));
            out.append(char(0x2c));
            appendWord(out, 0);
            appendWord(out, 0);
            appendWord(out, width);
            appendWord(out, height);
            out.append(char(0));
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

ImageSpec specFor(const QString &name)
{
    ImageSpec spec;
    QString stem = QFileInfo(name).completeBaseName();
    spec.state = stateOf(stem);
    spec.stem = stem.toLower();
    spec.size = sizeFor(name, spec.stem);
    spec.base = colourFor(spec.stem, spec.state);
    return spec;
}

bool writeFile(const QString &path, const QByteArray &content)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile existing(path);
    if (existing.open(QIODevice::ReadOnly) && existing.readAll() == content)
        return true; // unchanged: keep the time stamp, rcc need not run again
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

// The loading animation: a ring of dots, the bright one going round with a
// fading trail, on a transparent ground.
QVector<QImage> drawSpinner(const ImageSpec &spec)
{
    const int dots = 8;
    QVector<QImage> frames;
    for (int step = 0; step < dots; ++step) {
        QImage image(spec.size, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QPainter p(&image);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        const QPointF c(spec.size.width() / 2.0, spec.size.height() / 2.0);
        const qreal ring = qMin(spec.size.width(), spec.size.height()) * 0.36;
        const qreal dot = qMin(spec.size.width(), spec.size.height()) * 0.07;
        for (int i = 0; i < dots; ++i) {
            const int behind = (step - i + dots) % dots;
            QColor colour = palette().at(0).lighter(100 + behind * 18);
            p.setBrush(colour);
            const qreal angle = M_PI / 2 - i * 2 * M_PI / dots;
            p.drawEllipse(QPointF(c.x() + ring * std::cos(angle), c.y() - ring * std::sin(angle)),
                          dot * (1.0 - behind * 0.06), dot * (1.0 - behind * 0.06));
        }
        frames << image;
    }
    return frames;
}

// The bytes of one image of the lists: an animation for a .gif, else a PNG.
QByteArray imageBytes(const QString &name)
{
    const ImageSpec spec = specFor(name);
    if (!name.endsWith(QLatin1String(".gif")))
        return encodePng(drawImage(spec));
    if (spec.stem == QLatin1String("loading")) {
        ImageSpec spinner = spec;
        spinner.size = QSize(88, 88);
        return GifWriter::write(drawSpinner(spinner), 10);
    }
    QVector<QImage> frames;
    for (int step = 0; step < 4; ++step) {
        ImageSpec frame = spec;
        frame.base = spec.base.lighter(100 + step * 12);
        frames << drawImage(frame);
    }
    return GifWriter::write(frames, 15);
}

} // namespace

int main(int argc, char *argv[])
{
    if (argc == 4 && QByteArray(argv[1]) == "--file") {
        const QString file = QString::fromLocal8Bit(argv[2]);
        if (!writeFile(file, imageBytes(QString::fromLocal8Bit(argv[3])))) {
            std::fprintf(stderr, "imagebundlegen: cannot write %s\n", qPrintable(file));
            return 1;
        }
        return 0;
    }
    if (argc < 5 || (argc - 3) % 2 != 0) {
        std::fprintf(stderr, "usage: imagebundlegen <out dir> <qrc file> (<prefix> <list file>)...\n");
        return 2;
    }
    const QString outDir = QString::fromLocal8Bit(argv[1]);
    const QString qrcPath = QString::fromLocal8Bit(argv[2]);

    QString qrc;
    QTextStream xml(&qrc);
    xml << "<!DOCTYPE RCC><RCC version=\"1.0\">\n";
    for (int i = 3; i + 1 < argc; i += 2) {
        const QString prefix = QString::fromLocal8Bit(argv[i]);
        QFile list(QString::fromLocal8Bit(argv[i + 1]));
        if (!list.open(QIODevice::ReadOnly | QIODevice::Text)) {
            std::fprintf(stderr, "imagebundlegen: cannot read %s\n", argv[i + 1]);
            return 1;
        }
        const QString folder = QString(prefix).remove(QLatin1Char(':')).remove(QRegExp(QStringLiteral("^/+|/+$")));
        xml << "  <qresource prefix=\"/" << folder << "\">\n";
        for (const QString &raw : QString::fromUtf8(list.readAll()).split(QLatin1Char('\n'))) {
            const QString name = raw.trimmed();
            if (name.isEmpty() || name.startsWith(QLatin1Char('#')))
                continue;
            const QString relative = folder + QLatin1Char('/') + name;
            const QString file = QDir(outDir).filePath(relative);
            if (!writeFile(file, imageBytes(name))) {
                std::fprintf(stderr, "imagebundlegen: cannot write %s\n", qPrintable(file));
                return 1;
            }
            xml << "    <file alias=\"" << name.toHtmlEscaped() << "\">"
                << QDir(QFileInfo(qrcPath).absolutePath()).relativeFilePath(file).toHtmlEscaped() << "</file>\n";
        }
        xml << "  </qresource>\n";
    }
    xml << "</RCC>\n";
    xml.flush();
    if (!writeFile(qrcPath, qrc.toUtf8())) {
        std::fprintf(stderr, "imagebundlegen: cannot write %s\n", qPrintable(qrcPath));
        return 1;
    }
    return 0;
}
