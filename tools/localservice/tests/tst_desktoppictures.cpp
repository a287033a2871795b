// What a student sees on a desktop as the run command makes one (a virtual
// display with a window manager and a compositor) and on one without a
// compositor (DESKTOP_WITHOUT_COMPOSITOR): the course page, each kind of
// classroom, each pop-up over it, and the course page again after a class.
// No region of the screen is black at any step: see-through bars, pop-ups and
// overlays show the class under them, or an opaque plate where nothing can
// show through, and nothing of a class stays over the course page. A picture
// of the screen at each step is kept in the output folder.

#include "clientsession.h"
#include "virtualdesktop.h"

#include <QDir>
#include <QElapsedTimer>
#include <QHash>
#include <QImage>
#include <QJsonDocument>
#include <QtTest>

#include <functional>
#include <memory>

namespace {

const QSize kScreen(1600, 1000);
constexpr int kStepMs = ClientSession::kStepMs;
// A region counts as black from this size on (the smallest window that
// drew black over the course page was 100 x 30).
constexpr int kBlockSide = 16;
constexpr int kBlackLevel = 8;

const QString kThreeSplitRoom = QStringLiteral("8001");
const QString kThreeSplitLesson = QStringLiteral("6001");
const QString kWholeBodyRoom = QStringLiteral("8002");
const QString kWholeBodyLesson = QStringLiteral("6002");

#ifdef DESKTOP_WITHOUT_COMPOSITOR
constexpr VirtualDesktop::Compositor kCompositor = VirtualDesktop::Compositor::None;
const QString kDesktopName = QStringLiteral("bare");
#else
constexpr VirtualDesktop::Compositor kCompositor = VirtualDesktop::Compositor::Running;
const QString kDesktopName = QStringLiteral("composited");
#endif

// The blocks of the screen (kBlockSide square, on a grid) whose pixels are
// all but black, merged into one rectangle per row run.
QList<QRect> blackRegions(const QImage &screen)
{
    QList<QRect> regions;
    for (int top = 0; top + kBlockSide <= screen.height(); top += kBlockSide) {
        QRect run;
        for (int left = 0; left + kBlockSide <= screen.width(); left += kBlockSide) {
            int black = 0;
            for (int y = top; y < top + kBlockSide; ++y) {
                const QRgb *line = reinterpret_cast<const QRgb *>(screen.constScanLine(y));
                for (int x = left; x < left + kBlockSide; ++x) {
                    const QRgb pixel = line[x];
                    if (qRed(pixel) <= kBlackLevel && qGreen(pixel) <= kBlackLevel && qBlue(pixel) <= kBlackLevel)
                        ++black;
                }
            }
            const QRect block(left, top, kBlockSide, kBlockSide);
            if (black * 20 >= kBlockSide * kBlockSide * 19) {
                run = run.isNull() ? block : run.united(block);
            } else if (!run.isNull()) {
                regions.append(run);
                run = QRect();
            }
        }
        if (!run.isNull())
            regions.append(run);
    }
    return regions;
}

int colourDistance(QRgb a, QRgb b)
{
    return qAbs(qRed(a) - qRed(b)) + qAbs(qGreen(a) - qGreen(b)) + qAbs(qBlue(a) - qBlue(b));
}

// Whether the screen shows the widget as it draws itself at place: most of
// the pixels it draws opaque, other than its plain ground, are on the screen
// there. The ground (its commonest colour) may not show: a pop-up drawn where
// nothing shows through keeps only its pictures, texts and buttons on a plate.
// The classroom's watermark, drawn over everything, moves a few pixels.
bool drawnOnScreen(const QImage &screen, const QRect &place, const QImage &own)
{
    if (own.isNull() || place.isEmpty() || own.size() != place.size())
        return false;
    const QImage drawn = own.convertToFormat(QImage::Format_ARGB32);
    // Every fourth pixel each way: a full-screen pop-up darkens the class and
    // draws opaque only its picture, text and button.
    QList<QPoint> samples;
    QHash<QRgb, int> counts;
    for (int y = 2; y < drawn.height(); y += 4) {
        for (int x = 2; x < drawn.width(); x += 4) {
            const QRgb pixel = drawn.pixel(x, y);
            if (qAlpha(pixel) < 255 || !screen.rect().contains(place.topLeft() + QPoint(x, y)))
                continue;
            samples.append(QPoint(x, y));
            ++counts[pixel];
        }
    }
    QRgb ground = 0;
    int most = 0;
    for (auto it = counts.constBegin(); it != counts.constEnd(); ++it) {
        if (it.value() > most) {
            most = it.value();
            ground = it.key();
        }
    }
    int drawnSamples = 0;
    int matching = 0;
    for (const QPoint &at : qAsConst(samples)) {
        const QRgb pixel = drawn.pixel(at);
        if (colourDistance(pixel, ground) <= 24)
            continue;
        ++drawnSamples;
        if (colourDistance(pixel, screen.pixel(place.topLeft() + at)) <= 120)
            ++matching;
    }
    return drawnSamples >= 20 && matching * 10 >= drawnSamples * 7;
}

// The screen as it was, on all but a few of every eighth pixel each way.
bool sameAsBefore(const QImage &screen, const QImage &before)
{
    if (screen.size() != before.size())
        return false;
    int all = 0;
    int same = 0;
    for (int y = 0; y < screen.height(); y += 8) {
        for (int x = 0; x < screen.width(); x += 8) {
            ++all;
            same += colourDistance(screen.pixel(x, y), before.pixel(x, y)) <= 24 ? 1 : 0;
        }
    }
    return same * 100 >= all * 99;
}

QString describe(const QList<QRect> &regions)
{
    QStringList parts;
    for (const QRect &r : regions.mid(0, 5))
        parts << QStringLiteral("%1x%2 at %3,%4").arg(r.width()).arg(r.height()).arg(r.x()).arg(r.y());
    return QStringLiteral("%1 black region(s): %2").arg(regions.size()).arg(parts.join(QStringLiteral("; ")));
}

} // namespace

// Ends the test function once a helper failed.
#define RETURN_IF_FAILED()                                                                                             \
    if (QTest::currentTestFailed())                                                                                    \
    return

// Skips a step whose road an earlier step did not open.
#define REQUIRE_REACHED(step)                                                                                          \
    if (m_reached < (step))                                                                                            \
    QSKIP("an earlier step did not open this road")

class TestDesktopPictures : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void cleanup();

    void coursePage();
    void threeSplitClassroom();
    void questionCardsAndTheirResults();
    void rewardsAndInvitation();
    void threeSplitClassEndAndTheCoursePageAfter();
    void wholeBodyClassroomAndItsPopUps();
    void wholeBodyClassEndAndTheCoursePageAfter();

private:
    bool action(const QString &room, const char *name, QJsonObject extra = QJsonObject());
    // Waits until no region of the screen is black (a window just mapped may
    // show black until it paints) and it shows what it should; the last
    // picture is kept as <step>.png and returned.
    QImage showsNoBlack(const QString &step, const std::function<bool(const QImage &)> &shows = nullptr);
    // The pop-up of that class shows, and the screen with it has no black region.
    void popUpShows(const QString &className, const QString &step);
    void gone(const QString &className);
    // The red envelope shows, and the student's click opens it.
    void openEnvelope(const QString &step);
    void enterClass(const QString &room, const QString &lesson, const QString &window);
    void endClassAndLeave(const QString &room, const QString &window, const QString &stepPrefix);
    QString outputDir() const;

    std::unique_ptr<VirtualDesktop> m_desktop;
    std::unique_ptr<ClientSession> m_session;
    QImage m_coursePage;
    int m_reached = 0;
};

QString TestDesktopPictures::outputDir() const
{
    return ClientSession::outputDir(QStringLiteral(TEST_OUTPUT_DIR));
}

bool TestDesktopPictures::action(const QString &room, const char *name, QJsonObject extra)
{
    extra.insert(QStringLiteral("action"), QLatin1String(name));
    extra.insert(QStringLiteral("liveRoomId"), room);
    const QJsonObject reply = QJsonDocument::fromJson(m_session->fixture().consoleAction(extra)).object();
    return reply.value(QStringLiteral("code")).toInt(-1) == 0;
}

QImage TestDesktopPictures::showsNoBlack(const QString &step, const std::function<bool(const QImage &)> &shows)
{
    QImage last;
    QList<QRect> black;
    bool shown = false;
    const bool clear = eventually([&] {
        last = m_desktop->grab();
        black = blackRegions(last);
        shown = !last.isNull() && (!shows || shows(last));
        return shown && black.isEmpty();
    }, kStepMs);
    const QString file = outputDir() + QLatin1Char('/') + kDesktopName + QLatin1Char('-') + step + QStringLiteral(".png");
    last.save(file, "PNG");
    [&] {
        QVERIFY2(shown, qPrintable(QStringLiteral("the screen does not show what it should: ") + file));
        QVERIFY2(clear, qPrintable(describe(black) + QStringLiteral(" in ") + file));
    }();
    return last;
}

void TestDesktopPictures::popUpShows(const QString &className, const QString &step)
{
    QString error;
    QVERIFY2(m_session->hook().await(className, true, kStepMs, &error), qPrintable(error));
    // Shown, as it draws itself, over the class (not under another pop-up, not
    // before the display has it), and no region of the screen black with it.
    const QString own = outputDir() + QLatin1Char('/') + kDesktopName + QLatin1Char('-') + step + QStringLiteral("-own.png");
    QImage first;
    QImage firstWindow;
    QString firstPlaces;
    QImage last;
    QList<QRect> black;
    bool shown = false;
    const bool passed = eventually([&] {
        // Where the display has it (the client's own idea of a window's place
        // can lag behind the window manager's placing), else where the client has it.
        const QJsonObject answer = m_session->hook().request(QStringLiteral("locate"), {{QStringLiteral("class"), className}});
        const QRect located(answer.value(QStringLiteral("x")).toInt(), answer.value(QStringLiteral("y")).toInt(),
                            answer.value(QStringLiteral("width")).toInt(), answer.value(QStringLiteral("height")).toInt());
        const QRect onDisplay = m_desktop->windowGeometry(className);
        const QRect place = onDisplay.isNull() ? located : onDisplay;
        m_session->hook().grab(className, own);
        last = m_desktop->grab();
        if (first.isNull()) {
            first = last;
            firstWindow = m_desktop->grabWindow(className);
            firstPlaces = QStringLiteral("the client has it at %1,%2 %3x%4, the display at %5,%6 %7x%8")
                              .arg(located.x()).arg(located.y()).arg(located.width()).arg(located.height())
                              .arg(onDisplay.x()).arg(onDisplay.y()).arg(onDisplay.width()).arg(onDisplay.height());
        }
        black = blackRegions(last);
        shown = drawnOnScreen(last, place, QImage(own));
        return shown && black.isEmpty();
    }, kStepMs);
    const QString file = outputDir() + QLatin1Char('/') + kDesktopName + QLatin1Char('-') + step + QStringLiteral(".png");
    // A pop-up that was never seen may be gone by now: the screen as it first
    // looked with it, and what its window held then.
    (shown ? last : first).save(file, "PNG");
    if (!shown)
        firstWindow.save(outputDir() + QLatin1Char('/') + kDesktopName + QLatin1Char('-') + step + QStringLiteral("-window.png"), "PNG");
    QVERIFY2(shown, qPrintable(className + QStringLiteral(" is not on the screen as it draws itself: ") + file
                               + QStringLiteral(" (windows shown: ") + m_desktop->shownWindowTitles().join(QStringLiteral(", "))
                               + QStringLiteral("; ") + firstPlaces + QLatin1Char(')')));
    QVERIFY2(passed, qPrintable(describe(black) + QStringLiteral(" in ") + file));
}

void TestDesktopPictures::gone(const QString &className)
{
    QString error;
    QVERIFY2(m_session->hook().await(className, false, kStepMs, &error), qPrintable(error));
}

void TestDesktopPictures::initTestCase()
{
    QVERIFY(QDir().mkpath(outputDir()));
    m_desktop = std::make_unique<VirtualDesktop>();
    QString error;
    QVERIFY2(m_desktop->start(kScreen, &error, kCompositor), qPrintable(error));

    QProcessEnvironment display;
    display.insert(QStringLiteral("DISPLAY"), m_desktop->display());
    display.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    m_session = std::make_unique<ClientSession>();
    QVERIFY2(m_session->start(&error, display), qPrintable(error));
}

void TestDesktopPictures::cleanupTestCase()
{
    // The client ends (its logs kept for the suite's secret scan) before its display.
    m_session.reset();
    m_desktop.reset();
}

void TestDesktopPictures::cleanup()
{
    if (m_session)
        m_session->showLogAfterAFailure();
}

void TestDesktopPictures::coursePage()
{
    QString error;
    QVERIFY2(m_session->signIn(&error), qPrintable(error));
    // Loaded, as the page draws itself: its lowest part, below the lessons and
    // the downloads, is its own ground, and the screen has stayed the same for
    // a second (the page fills in its lessons).
    QImage previous;
    QElapsedTimer unchanged;
    m_coursePage = showsNoBlack(QStringLiteral("0-course-page"), [&](const QImage &screen) {
        if (previous.isNull() || !sameAsBefore(screen, previous))
            unchanged.start();
        previous = screen;
        const QColor ground(0xf3, 0xf6, 0xfb);
        int onGround = 0;
        int all = 0;
        for (int y = 860; y < 960; y += 8) {
            for (int x = 40; x < 1560; x += 8) {
                ++all;
                onGround += colourDistance(screen.pixel(x, y), ground.rgb()) <= 18 ? 1 : 0;
            }
        }
        return onGround * 20 >= all * 19 && unchanged.elapsed() >= 1000;
    });
    RETURN_IF_FAILED();
    m_reached = 1;
}

void TestDesktopPictures::enterClass(const QString &room, const QString &lesson, const QString &window)
{
    QVERIFY(action(room, "startClass"));
    QVERIFY(action(room, "publishVideo"));
    QString error;
    QVERIFY2(m_session->enterLiveClass(lesson, window, &error), qPrintable(error));
    // What the teacher does reaches the class through its chat page from its first read on.
    QTRY_VERIFY_WITH_TIMEOUT(m_session->fixture().journalHas(QStringLiteral("opened the chat"), room), kStepMs);
    // The coins of the class's sign-in come over it first (or came and went already).
    m_session->hook().await(QStringLiteral("GoldAwardWidget"), true, 5000);
    gone(QStringLiteral("GoldAwardWidget"));
}

void TestDesktopPictures::threeSplitClassroom()
{
    REQUIRE_REACHED(1);
    enterClass(kThreeSplitRoom, kThreeSplitLesson, QStringLiteral("ThreeSplitScreenWidget"));
    RETURN_IF_FAILED();
    showsNoBlack(QStringLiteral("1-threesplit"));
    RETURN_IF_FAILED();
    m_reached = 2;
}

void TestDesktopPictures::questionCardsAndTheirResults()
{
    REQUIRE_REACHED(2);
    QString error;
    // A single choice answered wrong: the card, then the wrong-answer picture.
    QVERIFY(action(kThreeSplitRoom, "question", {{QStringLiteral("kind"), QStringLiteral("single")}}));
    popUpShows(QStringLiteral("ChoiceQuestionDialog"), QStringLiteral("2-choice-card"));
    RETURN_IF_FAILED();
    QVERIFY2(m_session->hook().click(QStringLiteral("ChoiceQuestionDialog"), QStringLiteral("pushButton"), &error),
             qPrintable(error));
    QVERIFY(eventually([&] {
        return m_session->hook().click(QStringLiteral("ChoiceQuestionDialog"), QStringLiteral("pushButtonSubmit"));
    }, kStepMs));
    popUpShows(QStringLiteral("MistakeDialog"), QStringLiteral("3-wrong-answer"));
    RETURN_IF_FAILED();
    QVERIFY2(m_session->hook().click(QStringLiteral("MistakeDialog"), QStringLiteral("pushButtonClose"), &error),
             qPrintable(error));
    gone(QStringLiteral("MistakeDialog"));
    RETURN_IF_FAILED();

    // A true-or-false card the teacher closes: the right answer shows.
    QVERIFY(action(kThreeSplitRoom, "question", {{QStringLiteral("kind"), QStringLiteral("judge")}}));
    popUpShows(QStringLiteral("JudgeDialog"), QStringLiteral("4-judge-card"));
    RETURN_IF_FAILED();
    QVERIFY(action(kThreeSplitRoom, "closeAnswering"));
    popUpShows(QStringLiteral("StopAnswerDialog"), QStringLiteral("5-stop-answer"));
    RETURN_IF_FAILED();
    QVERIFY2(m_session->hook().click(QStringLiteral("StopAnswerDialog"), QStringLiteral("pushButtonClose"), &error),
             qPrintable(error));
    gone(QStringLiteral("StopAnswerDialog"));
    gone(QStringLiteral("JudgeDialog"));
    RETURN_IF_FAILED();

    // A single choice answered right: the coins it brings.
    QVERIFY(action(kThreeSplitRoom, "question", {{QStringLiteral("kind"), QStringLiteral("single")}}));
    QVERIFY2(m_session->hook().await(QStringLiteral("ChoiceQuestionDialog"), true, kStepMs, &error), qPrintable(error));
    QVERIFY2(m_session->hook().click(QStringLiteral("ChoiceQuestionDialog"), QStringLiteral("pushButton_2"), &error),
             qPrintable(error));
    QVERIFY(eventually([&] {
        return m_session->hook().click(QStringLiteral("ChoiceQuestionDialog"), QStringLiteral("pushButtonSubmit"));
    }, kStepMs));
    popUpShows(QStringLiteral("GoldAwardWidget"), QStringLiteral("6-coins"));
    gone(QStringLiteral("GoldAwardWidget"));
    RETURN_IF_FAILED();

    // The card of many options, and the yes-or-no card.
    QVERIFY(action(kThreeSplitRoom, "question", {{QStringLiteral("kind"), QStringLiteral("choicePlus")}}));
    popUpShows(QStringLiteral("ChoiceQuestionDialogPlus"), QStringLiteral("7-many-options-card"));
    RETURN_IF_FAILED();
    QVERIFY(action(kThreeSplitRoom, "closeAnswering"));
    gone(QStringLiteral("ChoiceQuestionDialogPlus"));
    if (m_session->hook().await(QStringLiteral("StopAnswerDialog"), true, 3000)) {
        QVERIFY2(m_session->hook().click(QStringLiteral("StopAnswerDialog"), QStringLiteral("pushButtonClose"), &error),
                 qPrintable(error));
        gone(QStringLiteral("StopAnswerDialog"));
    }
    QVERIFY(action(kThreeSplitRoom, "question", {{QStringLiteral("kind"), QStringLiteral("yesno")}}));
    popUpShows(QStringLiteral("WhetherCardDialog"), QStringLiteral("8-yes-or-no-card"));
    RETURN_IF_FAILED();
    QVERIFY2(m_session->hook().click(QStringLiteral("WhetherCardDialog"), QStringLiteral("pushButtonCorrect"), &error),
             qPrintable(error));
    gone(QStringLiteral("WhetherCardDialog"));
    RETURN_IF_FAILED();
    showsNoBlack(QStringLiteral("9-after-the-cards"));
    RETURN_IF_FAILED();
    m_reached = 3;
}

void TestDesktopPictures::openEnvelope(const QString &step)
{
    popUpShows(QStringLiteral("RedEnvelopeWidget"), step);
    RETURN_IF_FAILED();
    QRect open;
    QVERIFY(eventually([&] {
        const QJsonObject answer = m_session->hook().request(
            QStringLiteral("locate"), {{QStringLiteral("class"), QStringLiteral("RedEnvelopeWidget")},
                                       {QStringLiteral("rect"), QStringLiteral("openButtonRect")}});
        open = QRect(answer.value(QStringLiteral("x")).toInt(), answer.value(QStringLiteral("y")).toInt(),
                     answer.value(QStringLiteral("width")).toInt(), answer.value(QStringLiteral("height")).toInt());
        return answer.value(QStringLiteral("ok")).toBool() && !open.isEmpty();
    }, kStepMs));
    QString error;
    QVERIFY2(m_desktop->click(open.center(), &error), qPrintable(error));
    showsNoBlack(step + QStringLiteral("-drawn"));
    gone(QStringLiteral("RedEnvelopeWidget"));
    gone(QStringLiteral("GoldAwardWidget"));
}

void TestDesktopPictures::rewardsAndInvitation()
{
    REQUIRE_REACHED(3);
    QString error;
    // A red envelope, and the rain of them (the chat page hands it on as one), each opened.
    QVERIFY(action(kThreeSplitRoom, "redEnvelope"));
    openEnvelope(QStringLiteral("10-red-envelope"));
    RETURN_IF_FAILED();
    QVERIFY(action(kThreeSplitRoom, "redEnvelopeRain"));
    openEnvelope(QStringLiteral("11-red-envelope-rain"));
    RETURN_IF_FAILED();

    // The teacher praises the student.
    QVERIFY(action(kThreeSplitRoom, "praise"));
    popUpShows(QStringLiteral("SinglePraise"), QStringLiteral("12-praise"));
    gone(QStringLiteral("SinglePraise"));
    RETURN_IF_FAILED();

    // The teacher's invitation to the microphone, declined.
    QVERIFY(action(kThreeSplitRoom, "inviteLinkMic"));
    popUpShows(QStringLiteral("InteractiveInvitedDialog"), QStringLiteral("13-invitation"));
    RETURN_IF_FAILED();
    QVERIFY2(m_session->hook().click(QStringLiteral("InteractiveInvitedDialog"), QStringLiteral("pushButtonCancle"), &error),
             qPrintable(error));
    gone(QStringLiteral("InteractiveInvitedDialog"));
    RETURN_IF_FAILED();
    showsNoBlack(QStringLiteral("14-after-the-pop-ups"));
    RETURN_IF_FAILED();
    m_reached = 4;
}

void TestDesktopPictures::endClassAndLeave(const QString &room, const QString &window, const QString &stepPrefix)
{
    QVERIFY(action(room, "endClass"));
    popUpShows(QStringLiteral("ClassroomAssessmentWidget"), stepPrefix + QStringLiteral("-assessment"));
    RETURN_IF_FAILED();
    QString error;
    QVERIFY2(m_session->hook().click(QStringLiteral("ClassroomAssessmentWidget"), QStringLiteral("toolButtonClose"), &error),
             qPrintable(error));
    gone(QStringLiteral("ClassroomAssessmentWidget"));
    showsNoBlack(stepPrefix + QStringLiteral("-class-over"));
    RETURN_IF_FAILED();

    // The student leaves by the window manager's close; the course page is
    // all there is on the screen again.
    QVERIFY2(m_desktop->click(QPoint(600, 450), &error), qPrintable(error));
    QVERIFY2(eventually([&] { return m_desktop->activeWindowTitle() == QStringLiteral("Vantor学生端"); }, kStepMs),
             qPrintable(QStringLiteral("the active window is ") + m_desktop->activeWindowTitle()));
    QVERIFY2(m_desktop->key(QStringLiteral("alt+F4"), &error), qPrintable(error));
    gone(window);
    // Nothing of the class over the course page: it looks as before the class.
    showsNoBlack(stepPrefix + QStringLiteral("-course-page-after"), [this](const QImage &screen) {
        return sameAsBefore(screen, m_coursePage);
    });
}

void TestDesktopPictures::threeSplitClassEndAndTheCoursePageAfter()
{
    REQUIRE_REACHED(4);
    endClassAndLeave(kThreeSplitRoom, QStringLiteral("ThreeSplitScreenWidget"), QStringLiteral("15-threesplit"));
    if (QTest::currentTestFailed())
        return;
    m_reached = 5;
}

void TestDesktopPictures::wholeBodyClassroomAndItsPopUps()
{
    REQUIRE_REACHED(5);
    enterClass(kWholeBodyRoom, kWholeBodyLesson, QStringLiteral("WholeBodyScreenWidget"));
    RETURN_IF_FAILED();
    showsNoBlack(QStringLiteral("16-wholebody"));
    RETURN_IF_FAILED();
    // Its bars over the picture, where the pointer brings them.
    QString error;
    QVERIFY2(m_desktop->movePointer(QPoint(800, 30), &error), qPrintable(error));
    QVERIFY2(m_desktop->movePointer(QPoint(810, 40), &error), qPrintable(error));
    QVERIFY2(m_session->hook().await(QStringLiteral("WholeBodyToolbarWidget"), true, kStepMs, &error), qPrintable(error));
    showsNoBlack(QStringLiteral("17-wholebody-bars"));
    RETURN_IF_FAILED();

    QVERIFY(action(kWholeBodyRoom, "question", {{QStringLiteral("kind"), QStringLiteral("judge")}}));
    popUpShows(QStringLiteral("JudgeDialog"), QStringLiteral("18-wholebody-judge-card"));
    RETURN_IF_FAILED();
    QVERIFY(action(kWholeBodyRoom, "closeAnswering"));
    popUpShows(QStringLiteral("StopAnswerDialog"), QStringLiteral("19-wholebody-stop-answer"));
    RETURN_IF_FAILED();
    QVERIFY2(m_session->hook().click(QStringLiteral("StopAnswerDialog"), QStringLiteral("pushButtonClose"), &error),
             qPrintable(error));
    gone(QStringLiteral("StopAnswerDialog"));
    QVERIFY(action(kWholeBodyRoom, "redEnvelope"));
    openEnvelope(QStringLiteral("20-wholebody-red-envelope"));
    RETURN_IF_FAILED();
    m_reached = 6;
}

void TestDesktopPictures::wholeBodyClassEndAndTheCoursePageAfter()
{
    REQUIRE_REACHED(6);
    endClassAndLeave(kWholeBodyRoom, QStringLiteral("WholeBodyScreenWidget"), QStringLiteral("21-wholebody"));
}

QTEST_GUILESS_MAIN(TestDesktopPictures)
#include "tst_desktoppictures.moc"
