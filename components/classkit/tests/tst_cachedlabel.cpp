// The label that paints a picture of itself, beside a plain label of the same
// style, text and place over the same see-through overlay: the same pixels when it
// paints itself and when it copies its picture, a change of text, alignment,
// style or font shown at the next paint (a text set on the label itself
// drawn into the picture at once), and widgets passing over it leaving
// the picture as it is.
#include "cachedlabel.h"

#include <QLabel>
#include <QPainter>
#include <QPalette>
#include <QtTest>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <memory>

namespace {

const QString kPill = QStringLiteral("background-color: #3f000000;\nborder:2px solid #FFFFFF;\n"
                                     "border-radius:30px;\ncolor:#FFFFFF;");
const QString kCountdown = QStringLiteral("<html><head/><body><p>剩余时间：<span style=\" color:#FFFFB000; \">"
                                          "%1s</span></p></body></html>");
const QRgb kDim = 0x66000000;

// An overlay like the rain's: a see-through window painting its dim colour.
class Overlay : public QWidget
{
public:
    Overlay()
    {
        setWindowFlags(Qt::FramelessWindowHint | Qt::Dialog);
        setAttribute(Qt::WA_TranslucentBackground);
        setFixedSize(330, 100);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.fillRect(rect(), QColor::fromRgba(kDim));
    }
};

// A label on the overlay, where the rain's countdown sits.
struct Hosted
{
    std::unique_ptr<Overlay> host;
    QLabel *label = nullptr;

    Hosted(QLabel *made, const QString &style, const QString &text)
        : host(std::make_unique<Overlay>()), label(made)
    {
        label->setParent(host.get());
        label->setGeometry(30, 20, 271, 60);
        label->setStyleSheet(style);
        label->setAlignment(Qt::AlignCenter);
        label->setText(text);
        host->show();
    }

    QImage picture() const { return host->grab().toImage().convertToFormat(QImage::Format_ARGB32); }
};

// The largest difference of one channel between two pictures of one size: a
// picture composed over transparency first may round a blended pixel by one.
int difference(const QImage &a, const QImage &b)
{
    if (a.size() != b.size())
        return 256;
    int most = 0;
    for (int y = 0; y < a.height(); ++y) {
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y);
            const QRgb q = b.pixel(x, y);
            most = std::max({most, std::abs(qRed(p) - qRed(q)), std::abs(qGreen(p) - qGreen(q)),
                             std::abs(qBlue(p) - qBlue(q)), std::abs(qAlpha(p) - qAlpha(q))});
        }
    }
    return most;
}

const int kRounding = 1;

using Change = std::function<void(QLabel *)>;

} // namespace

Q_DECLARE_METATYPE(Change)

class TestCachedLabel : public QObject
{
    Q_OBJECT
private slots:
    void looksLikeItsLabel_data();
    void looksLikeItsLabel();
    void showsAChangeAtTheNextPaint_data();
    void showsAChangeAtTheNextPaint();
    void widgetsPassingOverKeepThePicture();
};

void TestCachedLabel::looksLikeItsLabel_data()
{
    QTest::addColumn<QString>("style");
    QTest::addColumn<QString>("text");
    QTest::newRow("the rain's countdown pill") << kPill << kCountdown.arg(10);
    QTest::newRow("opaque, square") << QStringLiteral("background-color: #FFB000; color: #000000;")
                                    << QStringLiteral("剩余时间：9s");
    QTest::newRow("no style, plain text") << QString() << QStringLiteral("剩余时间：8s");
}

void TestCachedLabel::looksLikeItsLabel()
{
    QFETCH(QString, style);
    QFETCH(QString, text);
    Hosted plain(new QLabel, style, text);
    Hosted cached(new CachedLabel, style, text);
    const QImage expected = plain.picture();
    plain.label->hide();
    QVERIFY(difference(expected, plain.picture()) > 64);  // the label shows something

    QVERIFY(!static_cast<CachedLabel *>(cached.label)->pictureIsCurrent());
    QVERIFY2(difference(cached.picture(), expected) <= kRounding, "painted itself");
    QTRY_VERIFY(static_cast<CachedLabel *>(cached.label)->pictureIsCurrent());
    QVERIFY2(difference(cached.picture(), expected) <= kRounding, "from its picture");
}

void TestCachedLabel::showsAChangeAtTheNextPaint_data()
{
    QTest::addColumn<Change>("change");
    QTest::addColumn<bool>("drawnAtOnce");
    QTest::newRow("text, set through QLabel") << Change([](QLabel *label) { label->setText(kCountdown.arg(9)); })
                                              << false;
    QTest::newRow("text, set on the cached label") << Change([](QLabel *label) {
        if (auto *cached = qobject_cast<CachedLabel *>(label))
            cached->setText(kCountdown.arg(9));
        else
            label->setText(kCountdown.arg(9));
    }) << true;
    QTest::newRow("alignment") << Change(
        [](QLabel *label) { label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter); }) << false;
    QTest::newRow("style sheet") << Change(
        [](QLabel *label) { label->setStyleSheet(kPill + QStringLiteral("background-color: #FF0000;")); }) << false;
    QTest::newRow("font") << Change([](QLabel *label) {
        QFont font = label->font();
        font.setPixelSize(24);
        label->setFont(font);
    }) << false;
    QTest::newRow("size") << Change([](QLabel *label) { label->resize(200, 50); }) << false;
}

void TestCachedLabel::showsAChangeAtTheNextPaint()
{
    QFETCH(Change, change);
    QFETCH(bool, drawnAtOnce);
    Hosted plain(new QLabel, kPill, kCountdown.arg(10));
    Hosted cached(new CachedLabel, kPill, kCountdown.arg(10));
    auto *label = static_cast<CachedLabel *>(cached.label);
    cached.picture();
    QTRY_VERIFY(label->pictureIsCurrent());
    const QImage before = plain.picture();

    change(plain.label);
    change(label);
    const QImage expected = plain.picture();
    QVERIFY(difference(expected, before) > 64);
    QCOMPARE(label->pictureIsCurrent(), drawnAtOnce);
    QVERIFY2(difference(cached.picture(), expected) <= kRounding, "first paint");
    QTRY_VERIFY(label->pictureIsCurrent());
    QVERIFY2(difference(cached.picture(), expected) <= kRounding, "from its new picture");
}

void TestCachedLabel::widgetsPassingOverKeepThePicture()
{
    Hosted plain(new QLabel, kPill, kCountdown.arg(10));
    Hosted cached(new CachedLabel, kPill, kCountdown.arg(10));
    auto *label = static_cast<CachedLabel *>(cached.label);
    cached.picture();
    QTRY_VERIFY(label->pictureIsCurrent());

    // A drop-like sibling above the label, moved across it a step at a time.
    auto dropOn = [](QWidget *host) {
        auto *drop = new QWidget(host);
        drop->setAutoFillBackground(true);
        QPalette palette = drop->palette();
        palette.setColor(QPalette::Window, QColor(0xe0, 0x20, 0x20));
        drop->setPalette(palette);
        drop->setGeometry(0, 0, 40, 40);
        drop->show();
        return drop;
    };
    QWidget *plainDrop = dropOn(plain.host.get());
    QWidget *cachedDrop = dropOn(cached.host.get());
    for (int x = 0; x < 330; x += 37) {
        plainDrop->move(x, x / 5);
        cachedDrop->move(x, x / 5);
        QVERIFY2(difference(cached.picture(), plain.picture()) <= kRounding, qPrintable(QString::number(x)));
        QVERIFY(label->pictureIsCurrent());
    }
    QCoreApplication::processEvents();
    QVERIFY(label->pictureIsCurrent());
}

QTEST_MAIN(TestCachedLabel)
#include "tst_cachedlabel.moc"
