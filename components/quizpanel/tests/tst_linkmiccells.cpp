// The small widgets of link-mic and game cells: name labels and strips, the
// thumbnail list and its height, the cells' head photos (with the suffix swap
// of a mislabelled file, the default photo for an unreadable or oversized
// picture, and file names no two uids share) and microphone marks, the link
// types, and where a game cell's name strip is laid.
#include "headphotos.h"
#include "interactionbackgroundwidget.h"
#include "interactionthumbnail.h"
#include "interactivegamevideodlg.h"
#include "interactivegamevideowidget.h"
#include "interactivegmaeusernamewidget.h"
#include "usernamewidget.h"
#include "videolinkwheatwidget.h"

#include "headphoto.h"
#include "headportraitutil.h"
#include "interactionthumbnailitemwidget.h"
#include "namelabels.h"
#include "tempappenvironment.h"

#include <QBuffer>
#include <QCryptographicHash>
#include <QFile>
#include <QFileInfo>
#include <QFontMetrics>
#include <QImage>
#include <QLabel>
#include <QtTest>

namespace {

using HeadPhotos::roundOf;

// The encoder is chosen by the format argument and knows nothing of a file name. That lets a test
// store PNG bytes under a .jpg name, which is the mislabelled file the suffix swap is about.
QByteArray encoded(const QColor &colour, const char *format)
{
    QImage image(48, 48, QImage::Format_RGB32);
    image.fill(colour);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format);
    return bytes;
}

// A picture of a few hundred bytes that announces more pixels than a head photo may have.
QByteArray oversizedPicture()
{
    // One pixel over the limit on the width alone, with a height of only 4, so a single side past
    // kMaxPhotoSide must be enough to have the picture refused. One flat colour keeps the encoded
    // file small.
    QImage image(HeadPortraitUtil::kMaxPhotoSide + 1, 4, QImage::Format_RGB32);
    image.fill(Qt::green);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// What a cell must show when its photo can't be used. It goes through the same rounding helper as
// a real photo, because the tests compare images pixel by pixel and a differently smoothed edge
// would already count as a mismatch.
QImage defaultRound()
{
    return HeadPortraitUtil::pixmapToRound(QPixmap(QLatin1String(HeadPhoto::kDefaultPhoto)), 30).toImage();
}

// The search runs through nested children too, so the same lookup serves the link-mic cell and the
// content widget of a game cell. It returns null if the form's label is renamed, and the callers
// dereference the result at once.
QLabel *headPhotoOf(QWidget *cell)
{
    return cell->findChild<QLabel *>(QStringLiteral("labelHeadPhoto"));
}

// The named child must exist: its style sheet is read without a null check. An empty result means
// that no style has been set on that child.
QString styleOf(QWidget *owner, const char *name)
{
    return owner->findChild<QWidget *>(QLatin1String(name))->styleSheet();
}

// The width a name label should take: the advance of the text in the label's own font plus 15
// pixels. An empty name therefore expects exactly 15. Measuring with the label's font keeps the
// expectation independent of the fonts installed on the machine.
int fittedWidth(QWidget *owner, const QString &text)
{
    auto *label = owner->findChild<QLabel *>(QStringLiteral("labelUsername"));
    return QFontMetrics(NameLabels::labelFont(label)).horizontalAdvance(text) + 15;
}

} // namespace

// A slot ending in _data fills the table for the slot of the same name, which Qt Test then runs
// once per row. Widgets are created inside each test, so no state passes from one row to the next
// through this class.
class TestLinkMicCells : public QObject
{
    Q_OBJECT
private slots:
    void nameLabelShortensAfterFive_data();
    void nameLabelShortensAfterFive();
    void plateColours_data();
    void plateColours();
    void microphoneMarks();
    void thumbnailEntries_data();
    void thumbnailEntries();
    void thumbnailHeightAndRemoval();
    void thumbnailNeverWiderThanEightWideCharacters();
    void cellStartsWithDefaultPhoto();
    void linkTypes_data();
    void linkTypes();
    void headPhotoSuffixSwap_data();
    void headPhotoSuffixSwap();
    void swapTouchesOnlyTheFileSuffix_data();
    void swapTouchesOnlyTheFileSuffix();
    void plainAndHashedPhotoNamesNeverMeet_data();
    void plainAndHashedPhotoNamesNeverMeet();
    void gameCellForwardsToItsContent();
    void gameStripIsLaidOverTheCellsLowerEdge();
    void emptyBackgroundWindow();
};

void TestLinkMicCells::nameLabelShortensAfterFive_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("shown");
    QTest::newRow("five") << QStringLiteral("欧阳小明同") << QStringLiteral("欧阳小明同");
    // The dots come on top of the five kept characters, so six characters turn into five plus
    // "...", which is longer than the name itself. Exactly five stay as they are.
    QTest::newRow("six") << QStringLiteral("欧阳小明同学") << QStringLiteral("欧阳小明同...");
    QTest::newRow("seven") << QStringLiteral("Abcdefg") << QStringLiteral("Abcde...");
    QTest::newRow("empty") << QString() << QString();
    // A character outside the basic plane is never cut in half.
    QTest::newRow("wide character at the cut") << QStringLiteral("abcd\U0001F600xy") << QStringLiteral("abcd...");
}

void TestLinkMicCells::nameLabelShortensAfterFive()
{
    QFETCH(QString, name);
    QFETCH(QString, shown);
    QWidget cell;
    UsernameWidget label(&cell);
    // Before any name is set, the label already reads as the student's own.
    QCOMPARE(label.getUsername(), QStringLiteral("我"));
    QCOMPARE(label.height(), 40);
    label.setUsername(name);
    QCOMPARE(label.getUsername(), shown);
    // The label is fitted to the shortened text, not to the name that was passed in. If the full
    // name were measured, the six-character row would come out too wide.
    QCOMPARE(label.findChild<QLabel *>(QStringLiteral("labelUsername"))->width(), fittedWidth(&label, shown));

    // The game strip shortens the same way.
    InteractiveGmaeUserNameWidget strip(&cell);
    strip.setUsername(name);
    QCOMPARE(strip.getUsername(), shown);
    QCOMPARE(strip.findChild<QLabel *>(QStringLiteral("labelUsername"))->width(), fittedWidth(&strip, shown));
}

void TestLinkMicCells::plateColours_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("style");
    // The three widgets must agree on the meaning of the type: 0 gives the blue plate, 1 the
    // see-through one.
    QTest::newRow("the student") << 0 << QStringLiteral("#widget{background-color:#0082f5;border-radius:5px;}");
    // Qt reads an eight-digit colour as alpha first, so this is black with alpha 0x33, which is 51
    // of 255 or 20 percent opaque.
    QTest::newRow("another user") << 1 << QStringLiteral("#widget{background-color:#33000000;border-radius:5px;}");
    // A type outside 0 and 1 must leave the plate of a new widget without any style sheet.
    QTest::newRow("unknown") << 2 << QString();
}

void TestLinkMicCells::plateColours()
{
    QFETCH(int, type);
    QFETCH(QString, style);
    QWidget parent;
    parent.resize(300, 200);
    UsernameWidget label(&parent);
    InteractiveGmaeUserNameWidget strip(&parent);
    interactionthumbnailItemWidget entry;
    label.setLableStyleSheet(type);
    strip.setLableStyleSheet(type);
    entry.setPeopleType(type);
    QCOMPARE(styleOf(&label, "widget"), style);
    QCOMPARE(styleOf(&strip, "widget"), style);
    QCOMPARE(styleOf(&entry, "widget"), style);
    // The strip takes the full width of its parent, 300 here, and a fixed height of 40. The parent
    // therefore has to be resized before the strip is built.
    QCOMPARE(strip.size(), QSize(300, 40));
}

void TestLinkMicCells::microphoneMarks()
{
    const QString muted = QStringLiteral(":/vureZiruroDedozoz/Resources/images/microphone-mute.png");
    const QString open = QStringLiteral(":/vureZiruroDedozoz/Resources/images/microphone.png");
    // The checks below compare only paths inside style sheets, and those would match even if the
    // picture were not built into the program. This line makes sure the resource really loads.
    QVERIFY(!QPixmap(muted).isNull());

    VideoLinkWheatWidget cell;
    cell.setMute(true); // no label yet: nothing happens
    auto *label = new UsernameWidget(&cell);
    cell.setUsernameWidget(label);
    QCOMPARE(cell.getUserNameWidget(), label);
    cell.setMute(true);
    QVERIFY(styleOf(label, "labelMicrophone").contains(muted));
    cell.setMute(false);
    QVERIFY(styleOf(label, "labelMicrophone").contains(open));
    // The open mark must replace the muted one. Neither path contains the other, so a sheet that
    // merely appended the new mark would pass the line above and fail here.
    QVERIFY(!styleOf(label, "labelMicrophone").contains(muted));

    InteractiveGameVideoDlg dialog;
    dialog.setMute(true); // no strip: nothing happens
    auto *strip = new InteractiveGmaeUserNameWidget(&dialog);
    dialog.setUsernameWidget(strip);
    dialog.setMute(true);
    // Here the whole sheet is compared, so the strip's microphone may carry nothing but the border
    // image. For the name label above, it is enough that the path occurs in the sheet.
    QCOMPARE(styleOf(strip, "labelMicrophone"), QStringLiteral("border-image: url(%1);").arg(muted));
    dialog.setMute(false);
    QCOMPARE(styleOf(strip, "labelMicrophone"), QStringLiteral("border-image: url(%1);").arg(open));
}

void TestLinkMicCells::thumbnailEntries_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("shown");
    // Type 0 shows the student's own mark whatever name is passed, so the long name never reaches
    // the list.
    QTest::newRow("the student") << 0 << QStringLiteral("欧阳小明同学") << QStringLiteral("我");
    QTest::newRow("four") << 1 << QStringLiteral("欧阳小明") << QStringLiteral("欧阳小明");
    // The list cuts after four characters, one earlier than the labels on the cells: seven
    // characters become four plus "...".
    QTest::newRow("seven") << 1 << QStringLiteral("欧阳小明同学们") << QStringLiteral("欧阳小明...");
    QTest::newRow("empty") << 1 << QString() << QString();
}

void TestLinkMicCells::thumbnailEntries()
{
    QFETCH(int, type);
    QFETCH(QString, name);
    QFETCH(QString, shown);
    InteractionThumbnail list;
    list.addItem(type, QStringLiteral("u1"), name);
    QCOMPARE(list.shownNames(), QStringList{shown});
    // A later name still follows the entry's type.
    list.setUsername(QStringLiteral("u1"), QStringLiteral("张三"));
    QCOMPARE(list.shownNames(), QStringList{type == 0 ? QStringLiteral("我") : QStringLiteral("张三")});
    // A name for a uid that isn't listed must be dropped. It may not create an entry, so the count
    // stays at one.
    list.setUsername(QStringLiteral("nobody"), QStringLiteral("X"));
    QCOMPARE(list.shownNames().size(), 1);
}

void TestLinkMicCells::thumbnailHeightAndRemoval()
{
    InteractionThumbnail list;
    QCOMPARE(list.objectName(), QStringLiteral("InteractionThumbnail"));
    QCOMPARE(list.width(), 150);
    list.addItem(PeopleTypeOther, QStringLiteral("a"), QStringLiteral("A"));
    // The heights follow 22 + 48 per entry: one entry gives 70, two give 118, three give 166, and
    // an emptied list falls back to 22.
    QCOMPARE(list.height(), 70);
    list.addItem(PeopleTypeOther, QStringLiteral("b"), QStringLiteral("B"));
    list.addItem(PeopleTypeOther, QStringLiteral("c"), QStringLiteral("C"));
    QCOMPARE(list.height(), 166);
    // A uid is listed once. Adding "b" again must neither append a row nor move the existing one,
    // so order and height stay the same.
    list.addItem(PeopleTypeOther, QStringLiteral("b"), QStringLiteral("again"));
    QCOMPARE(list.uids(), (QStringList{"a", "b", "c"}));
    QCOMPARE(list.height(), 166);
    QVERIFY(list.isHidden());

    // The list has to be shown by its owner, since adding entries left it hidden. Without this
    // call the later check that emptying hides it would prove nothing.
    list.show();
    list.removeItem(QStringLiteral("b"));
    QCOMPARE(list.uids(), (QStringList{"a", "c"}));
    QCOMPARE(list.height(), 118);
    // Removing an unknown uid changes nothing, and the list stays visible because it still has
    // entries.
    list.removeItem(QStringLiteral("nobody"));
    QCOMPARE(list.height(), 118);
    QVERIFY(list.isVisible());
    list.removeItem(QStringLiteral("a"));
    list.removeItem(QStringLiteral("c"));
    // Emptied: hidden, and adding does not show it again.
    QVERIFY(list.isHidden());
    QCOMPARE(list.height(), 22);
    list.addItem(PeopleTypeOther, QStringLiteral("d"), QStringLiteral("D"));
    QVERIFY(list.isHidden());
    list.clear();
    QVERIFY(list.uids().isEmpty());
}

void TestLinkMicCells::thumbnailNeverWiderThanEightWideCharacters()
{
    interactionthumbnailItemWidget entry;
    entry.setPeopleType(PeopleTypeOther);
    // Four very wide letters and "..." outgrow eight wide characters.
    entry.setUsername(QStringLiteral("WWWWWWWWW"));
    auto *label = entry.findChild<QLabel *>(QStringLiteral("labelUsername"));
    const QFontMetrics metrics(NameLabels::labelFont(label));
    // The bound is the width of eight full-width characters in the label's own font. Counting
    // characters isn't enough, because a Latin W can be nearly as wide as a Chinese character.
    const int widest = metrics.horizontalAdvance(QString(8, QChar(0x6211)));
    QVERIFY(metrics.horizontalAdvance(entry.getUsername()) <= widest);
    // An empty text would also satisfy the width bound. This makes sure that shortening still
    // leaves the start of the name.
    QVERIFY(entry.getUsername().startsWith(QLatin1Char('W')));
}

void TestLinkMicCells::cellStartsWithDefaultPhoto()
{
    VideoLinkWheatWidget cell;
    QVERIFY(cell.windowFlags().testFlag(Qt::Dialog));
    QVERIFY(cell.windowFlags().testFlag(Qt::FramelessWindowHint));
    QCOMPARE(cell.size(), QSize(400, 300));
    QVERIFY(!cell.getUserNameWidget());
    QVERIFY(headPhotoOf(&cell)->styleSheet().contains(QLatin1String("defaultPhoto.png")));
    QCOMPARE(headPhotoOf(&cell)->size(), QSize(60, 60));
    cell.setMuteVideo(false);
    QVERIFY(cell.testAttribute(Qt::WA_TranslucentBackground));

    InteractiveGameVideoDlg dialog;
    QCOMPARE(dialog.objectName(), QStringLiteral("ScreenShotMarkDlg"));
    QCOMPARE(dialog.size(), QSize(400, 300));
    QVERIFY(dialog.windowFlags().testFlag(Qt::FramelessWindowHint));
    dialog.setMuteVideo(false);
    // In the game cell the translucency is set on the inner content widget, while the link-mic
    // cell carries it itself.
    QVERIFY(dialog.getVideoWidget()->testAttribute(Qt::WA_TranslucentBackground));
    QCOMPARE(dialog.getVideoWidget()->getWidgetBackground()->objectName(), QStringLiteral("WidgetBackground"));
}

void TestLinkMicCells::linkTypes_data()
{
    // Each row is a sequence of types, because the effect of an unknown type depends on what was
    // set before it.
    QTest::addColumn<QList<int>>("types");
    QTest::addColumn<bool>("photoShown");
    QTest::newRow("video") << QList<int>{1} << false;
    QTest::newRow("video, then photo") << QList<int>{1, 0} << true;
    // An unknown type keeps the current state: after video the photo stays hidden, while in a new
    // cell, as in the next row, it stays shown.
    QTest::newRow("video, then unknown") << QList<int>{1, 2} << false;
    QTest::newRow("unknown") << QList<int>{7} << true;
}

void TestLinkMicCells::linkTypes()
{
    QFETCH(QList<int>, types);
    QFETCH(bool, photoShown);
    VideoLinkWheatWidget cell;
    InteractiveGameVideoDlg dialog;
    for (int type : types) {
        cell.setLineType(type);
        dialog.setLineType(type);
    }
    // The cells are never shown here, so isVisible() would be false for every child. isHidden()
    // reports whether the label itself was hidden, which is what the link type decides.
    QCOMPARE(!headPhotoOf(&cell)->isHidden(), photoShown);
    QCOMPARE(!headPhotoOf(dialog.getVideoWidget())->isHidden(), photoShown);
}

void TestLinkMicCells::headPhotoSuffixSwap_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QByteArray>("content");
    // The name the file must have on disk afterwards. Left empty, it means there is no file to
    // look for.
    QTest::addColumn<QString>("keptAs");
    QTest::addColumn<bool>("shown"); // false: the default photo
    const QByteArray png = encoded(Qt::red, "PNG");
    const QByteArray jpeg = encoded(Qt::blue, "JPG");
    QTest::newRow("jpg holding jpeg") << "a.jpg" << jpeg << "a.jpg" << true;
    QTest::newRow("jpg holding png") << "a.jpg" << png << "a.png" << true;
    QTest::newRow("png holding jpeg") << "a.png" << jpeg << "a.jpg" << true;
    // Content that can't be read is swapped once and not swapped back: a.jpg ends up as a.png
    // although it holds no picture, and the cell falls back to the default photo.
    QTest::newRow("jpg holding junk") << "a.jpg" << QByteArray("junk") << "a.png" << false;
    QTest::newRow("missing file") << "gone.jpg" << QByteArray() << QString() << false;
    // Without a suffix there is nothing to swap, and the picture is still recognised by its
    // content.
    QTest::newRow("no suffix, a picture") << "photo" << png << "photo" << true;
    // Unread, like junk: the default photo.
    QTest::newRow("png too large to read") << "wide.png" << oversizedPicture() << "wide.jpg" << false;
}

void TestLinkMicCells::headPhotoSuffixSwap()
{
    QFETCH(QString, file);
    QFETCH(QByteArray, content);
    QFETCH(QString, keptAs);
    QFETCH(bool, shown);
    TempAppEnvironment env;
    // Empty content stands for "no such file". Writing it would create an empty file and turn the
    // missing-file row into another junk row.
    if (!content.isEmpty())
        QVERIFY(env.writeFile(file, content));
    const QString path = env.filePath(file);

    VideoLinkWheatWidget cell;
    cell.setHeadPhoto(path);
    // ReturnByValue selects the overload of pixmap() that returns the pixmap itself instead of a
    // pointer.
    QCOMPARE(headPhotoOf(&cell)->pixmap(Qt::ReturnByValue).toImage(), shown ? roundOf(content) : defaultRound());
    if (!keptAs.isEmpty()) {
        QVERIFY(env.exists(keptAs));
        // The file is renamed, not copied: when a.jpg is kept as a.png, the old name must be gone.
        // When the name is unchanged, the file must still be there.
        QCOMPARE(env.exists(file), keptAs == file);
    }

    // The game cell shows the picture the same way, from wherever it now lies.
    InteractiveGameVideoWidget gameCell;
    gameCell.setHeadPhoto(keptAs.isEmpty() ? path : env.filePath(keptAs));
    QCOMPARE(headPhotoOf(&gameCell)->pixmap(Qt::ReturnByValue).toImage(),
             shown ? roundOf(content) : defaultRound());
}

void TestLinkMicCells::swapTouchesOnlyTheFileSuffix_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("swapped");
    QTest::newRow("jpg") << "/x/a.jpg" << "/x/a.png";
    QTest::newRow("png") << "/x/a.png" << "/x/a.jpg";
    // Only the last suffix may change. Replacing every "jpg" in the path would also rename the
    // folder and point to a place that doesn't exist.
    QTest::newRow("jpg in the folder") << "/pngs/jpg.d/a.jpg" << "/pngs/jpg.d/a.png";
    QTest::newRow("png in the name") << "/x/png-photo.png" << "/x/png-photo.jpg";
    QTest::newRow("other suffix") << "/png/a.gif" << "/png/a.gif";
    // The comparison is case-sensitive, so an upper-case suffix is returned as it came, like any
    // suffix other than jpg and png.
    QTest::newRow("upper case") << "/x/a.JPG" << "/x/a.JPG";
    QTest::newRow("no suffix") << "/png.d/photo" << "/png.d/photo";
}

void TestLinkMicCells::swapTouchesOnlyTheFileSuffix()
{
    QFETCH(QString, path);
    QFETCH(QString, swapped);
    QCOMPARE(HeadPhoto::withSwappedSuffix(path), swapped);
}

void TestLinkMicCells::plainAndHashedPhotoNamesNeverMeet_data()
{
    QTest::addColumn<QString>("uid");  // a uid whose photo gets a hashed name
    QTest::newRow("delimiters") << "5 5&live_room_id=x#y";
    QTest::newRow("climbing out") << "../../evil/x";
    // Every character is a plain letter, so it is the length of 65 alone that forces the hashed
    // name.
    QTest::newRow("too long") << QString(65, QLatin1Char('a'));
    QTest::newRow("non-Latin") << QStringLiteral("王小二");
}

// Another user who picks the hashed name as a uid does not get, nor replace,
// the first user's photo.
void TestLinkMicCells::plainAndHashedPhotoNamesNeverMeet()
{
    QFETCH(QString, uid);
    const QString folder = QStringLiteral("/photos");
    const QString hashed = HeadPhoto::fileFor(folder, uid);
    QVERIFY(!hashed.isEmpty());
    // The first 40 of the 64 hex digits of SHA-256, taken over the UTF-8 bytes of the uid. The
    // test works this out itself, so a change to the hash, the encoding or the length shows up
    // here.
    const QString hex = QString::fromLatin1(QCryptographicHash::hash(uid.toUtf8(), QCryptographicHash::Sha256).toHex().left(40));
    QVERIFY(hashed.contains(hex));
    // The uids a second user might choose to hit the first user's file: the real base name, the
    // hash behind three likely prefixes, and the bare hash. completeBaseName() cuts only at the
    // last dot, so a dot inside the hashed name would be kept.
    for (const QString &chosen : {QFileInfo(hashed).completeBaseName(), QStringLiteral("h-") + hex,
                                  QStringLiteral("h.") + hex, QStringLiteral("h_") + hex, hex}) {
        const QString other = HeadPhoto::fileFor(folder, chosen);
        QVERIFY2(other != hashed, qPrintable(chosen));
    }
    // Plain uids keep their own names.
    QCOMPARE(HeadPhoto::fileFor(folder, QStringLiteral("rtc_55-a")), QStringLiteral("/photos/rtc_55-a.jpg"));
}

void TestLinkMicCells::gameCellForwardsToItsContent()
{
    InteractiveGameVideoDlg dialog;
    QVERIFY(!dialog.getUserNameWidget());
    auto *strip = new InteractiveGmaeUserNameWidget(&dialog);
    dialog.setUsernameWidget(strip);
    QCOMPARE(dialog.getUserNameWidget(), strip);
    // The dialog and its content widget must hand out the same strip, because callers may ask
    // either of them.
    QCOMPARE(dialog.getVideoWidget()->getUserNameWidget(), strip);
    // Null is allowed and detaches the strip: the getter then returns null again, as in a new
    // dialog.
    dialog.setUsernameWidget(nullptr);
    QVERIFY(!dialog.getUserNameWidget());
}

void TestLinkMicCells::gameStripIsLaidOverTheCellsLowerEdge()
{
    InteractiveGameVideoDlg dialog;
    dialog.setFixedSize(320, 240);
    dialog.move(200, 100);
    dialog.show();
    // Global coordinates are compared below, so the window must really be on screen before the
    // strip is laid.
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    InteractiveGameVideoWidget *content = dialog.getVideoWidget();
    auto *strip = new InteractiveGmaeUserNameWidget(&dialog);
    // The strip reads its parent's width when it is constructed. The dialog therefore gets its
    // size of 320 before the strip is created.
    QCOMPARE(strip->width(), 320);
    dialog.setUsernameWidget(strip);
    // The test never shows the strip itself; handing it to the visible dialog has to do that.
    QVERIFY(strip->isVisible());
    // The lower edges must meet, so the strip's top lies its own height above the content's
    // bottom. With content 240 high at the origin and a strip of 40, that is y = 200.
    const QPoint target(content->pos().x(), content->pos().y() + content->height() - strip->height());
    // The strip's position is compared with a global point, since it is placed on the screen and
    // not inside the dialog. This is also why moving the dialog leaves it behind.
    QCOMPARE(strip->pos(), content->mapToGlobal(target));
    // It does not follow the cell by itself.
    const QPoint placed = strip->pos();
    dialog.move(400, 300);
    QCOMPARE(strip->pos(), placed);
}

void TestLinkMicCells::emptyBackgroundWindow()
{
    InteractionBackgroundWidget background;
    QCOMPARE(background.objectName(), QStringLiteral("InteractionBackgroundWidget"));
    // All flags are compared, not just tested one by one, so an additional window hint would fail
    // here.
    QCOMPARE(background.windowFlags(), Qt::Dialog | Qt::FramelessWindowHint);
    QVERIFY(background.testAttribute(Qt::WA_TranslucentBackground));
    // children() lists layouts and other objects as well as widgets, so the window may hold at
    // most one object of any kind.
    QVERIFY(background.children().size() <= 1);
}

// Supplies main() with a QApplication, which the widgets need. The moc file is included below
// because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_MAIN(TestLinkMicCells)
#include "tst_linkmiccells.moc"
