// The skin dialog over a host window, offscreen: its size and slide, which
// skins it lists, the skin in use, a choice told to the service and applied,
// a refused choice, closing, and a list that failed.

#include "configuremanager.h"
#include "headphotos.h"
#include "httputil.h"
#include "path.h"
#include "skinpick.h"
#include "tempappenvironment.h"
#include "testhttpserver.h"
#include "userdatautil.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLabel>
#include <QListWidget>
#include <QMovie>
#include <QPointer>
#include <QPropertyAnimation>
#include <QPushButton>
#include <QSettings>
#include <QSignalSpy>
#include <QTest>

namespace {

// Both must match the "Url" entries of the config in initTestCase, which give them without the
// leading slash.
const QString kListPath = QStringLiteral("/skin/list");
const QString kSetPath = QStringLiteral("/skin/set");

// A classroom as the dialog expects its host: the teacher's video area inside.
class Host : public QWidget
{
public:
    // The video area sits two levels down, so a search limited to the host's direct children would
    // miss it. The geometry is the base of the numbers in slidesOverTheLowerPartOfTheHost: top
    // left at 0,0, 800 wide, 1000 high.
    Host()
    {
        auto *inner = new QWidget(this);
        area = new QWidget(inner);
        area->setObjectName(QStringLiteral("widgetTeacherVideo_2"));
        setGeometry(0, 0, 800, 1000);
    }
    // Owned by the inner widget, so valid as long as the host is.
    QWidget *area = nullptr;
};

} // namespace

// QtTest runs initTestCase once, then init and cleanup around every test and every data row. The
// server, the paths, the config and the remembered skin code are shared by all of them, so what a
// test changes there has to be set again in init.
class TestSkinDialog : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();

    void slidesOverTheLowerPartOfTheHost();
    void stageDefaults_data();
    void stageDefaults();
    void skinsWithoutAPictureOrAPlainCodeAreHidden();
    void unreadableThumbnailShowsTheItemWithoutAPicture();
    void rememberedSkinIsInUseAtOpening();
    void choiceIsStoredAppliedAndReported_data();
    void choiceIsStoredAppliedAndReported();
    void refusedChoiceRestoresTheButtons_data();
    void refusedChoiceRestoresTheButtons();
    void closeButtonCloses();
    void closingDuringTheListEndsTheWorker();
    void failedListShowsTheTitleAndNoSkins();
    void refusedWithoutAHost();
    void styleAndAnimationAreCompiledIn();

private:
    // The id holds a space and an ampersand on purpose, so that a request sent without
    // percent-encoding shows. A thumb name without a reply on the server makes that download fail.
    QJsonObject skin(const QString &code, const QString &name, const QString &thumb = QStringLiteral("thumb.png")) const
    {
        return {{"skinCode", code}, {"skinName", name}, {"skinId", code + " id&1"},
                {"thumbImage", m_server.url(QStringLiteral("/img/") + thumb).toString()},
                {"playerCameraCoverImage", m_server.url(QStringLiteral("/img/cover.png")).toString()}};
    }
    // Replaces the earlier list reply; code 0 as a number is what makes the reply count as a
    // success.
    void setList(const QJsonArray &list)
    {
        m_server.setJsonReply(kListPath, QJsonDocument(QJsonObject{{"code", 0}, {"data", list}}).toJson());
    }
    // Opens the dialog over the host and waits for its list.
    Skinpick *open(Skinpick::ThemeChosen chosen = {});
    // The skin codes listed, in order, with their buttons.
    QList<QPair<QString, QPushButton *>> listed(Skinpick *dialog) const;
    // Null when the code is not listed.
    QPushButton *button(Skinpick *dialog, const QString &code) const;

    TempAppEnvironment *m_env = nullptr;
    TestHttpServer m_server;
    // Built anew for each test. As the dialog is a child of the host, resetting this also ends a
    // dialog that is still open.
    std::unique_ptr<Host> m_host;
};

// The server has to listen before the config is built, because its base URL is written into it.
// The keys under "Url" are the names the code asks for: the task fetches its list by "playerSkin".
void TestSkinDialog::initTestCase()
{
    m_env = new TempAppEnvironment;
    QVERIFY(m_env->isValid());
    QVERIFY(PATH::Instance().InitPath());
    UserDataUtil::getInstance()->setUserId(QStringLiteral("student"));
    QVERIFY(m_server.listen());
    m_server.setFileReply(QStringLiteral("/img/thumb.png"), HeadPhotos::pngOf(Qt::blue), "image/png");
    m_server.setFileReply(QStringLiteral("/img/cover.png"), HeadPhotos::pngOf(Qt::red), "image/png");
    // This one downloads without an error, since the task stores the bytes without decoding them.
    // Only showing the picture fails.
    m_server.setFileReply(QStringLiteral("/img/broken.png"), QByteArray("not a picture"), "image/png");
    const QByteArray config = QStringLiteral(R"({"Config":{"serverDomain":"%1","environment":0},)"
                                             R"("Url":{"playerSkin":"skin/list","setUserSkin":"skin/set"}})")
                                  .arg(m_server.baseUrl()).toUtf8();
    QVERIFY(ConfigureManager::Instance().loadFromJson(config));
}

void TestSkinDialog::cleanupTestCase()
{
    delete m_env;
}

// The image folder is emptied because a file already there counts as cached: a thumbnail left by
// an earlier test would list a skin whose download fails. The remembered code, the stage and both
// replies go back to the defaults that the tests start from.
void TestSkinDialog::init()
{
    QDir(PATH::Instance().chatThemePath()).removeRecursively();
    QVERIFY(QDir().mkpath(PATH::Instance().chatThemePath()));
    Skinpick::setLoacalCache(QStringLiteral("skinCode"), QString());
    ConfigureManager::Instance().setStage(QStringLiteral("senior"));
    m_server.clearRequests();
    m_server.setJsonReply(kSetPath, R"({"code":0})");
    setList({skin("a", "经典蓝"), skin("b", "森林绿"), skin("c", "晚霞橙")});
    m_host = std::make_unique<Host>();
    m_host->show();
}

// The pointer is taken while the host still exists and turns null when the dialog is destroyed. It
// is null as well when the test had no dialog or closed it, so the check fails only for a dialog
// that outlives its host.
void TestSkinDialog::cleanup()
{
    QPointer<Skinpick> dialog = m_host->findChild<Skinpick *>();
    m_host.reset();  // a dialog still open goes with its host
    QVERIFY(!dialog);
}

// The dialog is looked up straight after the call, so showing it must not block until it closes.
// The spy is attached before the event loop runs again, which is when the worker's answer can
// arrive. Null means no dialog, or no list within 15 seconds.
Skinpick *TestSkinDialog::open(Skinpick::ThemeChosen chosen)
{
    Skinpick::showPlayerThemeDialog(m_host.get(), std::move(chosen));
    auto *dialog = m_host->findChild<Skinpick *>();
    if (!dialog)
        return nullptr;
    QSignalSpy shown(dialog, &Skinpick::themeListShown);
    return shown.wait(15000) ? dialog : nullptr;
}

// Goes by row, so the result keeps the order on screen. The code is a property of the row's
// widget, and the button is found by its object name.
QList<QPair<QString, QPushButton *>> TestSkinDialog::listed(Skinpick *dialog) const
{
    QList<QPair<QString, QPushButton *>> skins;
    auto *list = dialog->findChild<QListWidget *>(QStringLiteral("ListWidget"));
    for (int row = 0; row < list->count(); ++row) {
        QWidget *item = list->itemWidget(list->item(row));
        skins.append({item->property("skinCode").toString(), item->findChild<QPushButton *>(QStringLiteral("UseBtn"))});
    }
    return skins;
}

QPushButton *TestSkinDialog::button(Skinpick *dialog, const QString &code) const
{
    for (const auto &skin : listed(dialog)) {
        if (skin.first == code)
            return skin.second;
    }
    return nullptr;
}

// With the host at 0,0 and 1000 high, the dialog starts at y 1010, ten pixels below the host's
// lower edge, and stops at 300, where its 700 pixels end exactly at that edge. It is a window of
// its own although the host is its parent, so its position is in screen coordinates; these equal
// the host's here. The start position can be checked because no event loop has run since the call.
void TestSkinDialog::slidesOverTheLowerPartOfTheHost()
{
    Skinpick::showPlayerThemeDialog(m_host.get(), {});
    auto *dialog = m_host->findChild<Skinpick *>();
    QVERIFY(dialog);
    QCOMPARE(dialog->size(), QSize(800, 700));
    QVERIFY(dialog->isWindow());
    QCOMPARE(dialog->pos(), QPoint(0, 1010));
    auto *slide = dialog->findChild<QPropertyAnimation *>();
    QVERIFY(slide);
    QCOMPARE(slide->duration(), Skinpick::kSlideMs);
    QCOMPARE(slide->startValue().toPoint(), QPoint(0, 1010));
    QCOMPARE(slide->endValue().toPoint(), QPoint(0, 300));
    QTRY_COMPARE(dialog->pos(), QPoint(0, 300));
    QCOMPARE(dialog->findChild<QLabel *>(QStringLiteral("TitleLabel"), Qt::FindDirectChildrenOnly) != nullptr, true);
}

// Only the exact values "senior" and "junior" hide the other stage's default. Any other value, the
// empty one and "Senior" with a capital included, leaves all three skins listed.
void TestSkinDialog::stageDefaults_data()
{
    QTest::addColumn<QString>("stage");
    QTest::addColumn<QStringList>("codes");
    QTest::newRow("senior") << "senior" << QStringList{"plain", "senior"};
    QTest::newRow("junior") << "junior" << QStringList{"plain", "junior"};
    QTest::newRow("another stage") << "primary" << QStringList{"plain", "junior", "senior"};
    QTest::newRow("no stage") << "" << QStringList{"plain", "junior", "senior"};
    QTest::newRow("another case") << "Senior" << QStringList{"plain", "junior", "senior"};
}

void TestSkinDialog::stageDefaults()
{
    QFETCH(QString, stage);
    QFETCH(QStringList, codes);
    // Replaces the stage set in init, and has to come before the dialog opens. The expected codes
    // keep the service's order, with the hidden skin left out.
    ConfigureManager::Instance().setStage(stage);
    setList({skin("plain", "经典蓝"), skin("junior", "中考默认"), skin("senior", "高考默认皮肤")});
    Skinpick *dialog = open();
    QVERIFY(dialog);
    QStringList shown;
    for (const auto &skin : listed(dialog))
        shown << skin.first;
    QCOMPARE(shown, codes);
}

void TestSkinDialog::skinsWithoutAPictureOrAPlainCodeAreHidden()
{
    // A picture of its own, reached through a link in the folder pointing out.
    const QString outside = PATH::Instance().dataDir() + QStringLiteral("/outside.png");
    QFile picture(outside);
    QVERIFY(picture.open(QIODevice::WriteOnly));
    picture.write(HeadPhotos::pngOf(Qt::green));
    picture.close();
    // The target is a valid picture, so the skin can only be missing because of the link. Linking
    // works on every run because init has removed an earlier link of this name.
    QVERIFY(QFile::link(outside, PATH::Instance().chatThemePath() + QStringLiteral("/linked.png")));

    // Three skins drop out for different reasons: "nothumb" has a download that fails, "../a" is
    // no plain name, and "linked" resolves to a file outside the folder. "a" and "c" stand at the
    // ends to show that a dropped skin does not stop the ones after it.
    setList({skin("a", "经典蓝"), skin("nothumb", "无图", QStringLiteral("missing.png")), skin("../a", "上层"),
             skin("linked", "链接"), skin("c", "晚霞橙")});
    Skinpick *dialog = open();
    QVERIFY(dialog);
    QStringList shown;
    for (const auto &skin : listed(dialog))
        shown << skin.first;
    QCOMPARE(shown, (QStringList{"a", "c"}));
}

// Unlike a thumbnail that could not be downloaded, one that arrives but cannot be decoded keeps
// its row. The label's pixmap is then null.
void TestSkinDialog::unreadableThumbnailShowsTheItemWithoutAPicture()
{
    setList({skin("a", "经典蓝"), skin("broken", "坏图", QStringLiteral("broken.png"))});
    Skinpick *dialog = open();
    QVERIFY(dialog);
    const auto skins = listed(dialog);
    QCOMPARE(skins.size(), 2);
    auto *list = dialog->findChild<QListWidget *>(QStringLiteral("ListWidget"));
    const auto picture = [&](int row) {
        return !list->itemWidget(list->item(row))->findChild<QLabel *>(QStringLiteral("ImageLabel"))
                    ->pixmap(Qt::ReturnByValue).isNull();
    };
    QVERIFY(picture(0));
    QVERIFY(!picture(1));
}

void TestSkinDialog::rememberedSkinIsInUseAtOpening()
{
    // Has to be stored before the dialog opens, as the buttons are checked for it right after the
    // list is shown.
    Skinpick::setLoacalCache(QStringLiteral("skinCode"), QStringLiteral("b"));
    Skinpick *dialog = open();
    QVERIFY(dialog);
    const auto skins = listed(dialog);
    QCOMPARE(skins.size(), 3);
    for (const auto &skin : skins) {
        const bool inUse = skin.first == QLatin1String("b");
        QCOMPARE(skin.second->isChecked(), inUse);
        QCOMPARE(skin.second->text(), inUse ? QStringLiteral("使用中") : QStringLiteral("使用"));
        // The skin in use is marked by the checked state and the text alone; its button is not
        // disabled.
        QVERIFY(skin.second->isEnabled());
    }
}

// The callback is optional: without one the choice must still be stored and applied.
void TestSkinDialog::choiceIsStoredAppliedAndReported_data()
{
    QTest::addColumn<bool>("withCallback");
    QTest::newRow("with a callback") << true;
    QTest::newRow("without one") << false;
}

void TestSkinDialog::choiceIsStoredAppliedAndReported()
{
    QFETCH(bool, withCallback);
    // Puts "a" in use first, so that the choice of "b" also has a button to release.
    Skinpick::setLoacalCache(QStringLiteral("skinCode"), QStringLiteral("a"));
    QStringList reported;
    Skinpick::ThemeChosen chosen;
    if (withCallback)
        chosen = [&reported](const QString &code) { reported << code; };
    Skinpick *dialog = open(chosen);
    QVERIFY(dialog);
    QPushButton *choice = button(dialog, QStringLiteral("b"));
    QVERIFY(choice);

    // Attached before the click, because the dialog deletes itself once it has slid out.
    QSignalSpy destroyed(dialog, &QObject::destroyed);
    QElapsedTimer sinceChoice;
    sinceChoice.start();
    // The service's answer is handled before click() returns, so the checks below need no waiting.
    choice->click();

    // Told to the service, the id percent-encoded.
    QCOMPARE(m_server.requestCount(kSetPath), 1);
    const RecordedRequest request = m_server.lastRequest(kSetPath);
    QCOMPARE(request.method, QByteArray("GET"));
    // Sent raw, "b id&1" would split at the ampersand into skin_id "b id" and a second item "1".
    // The decoded value and the count of one item together rule that out.
    QCOMPARE(request.query.queryItemValue(QStringLiteral("skin_id"), QUrl::FullyDecoded), QStringLiteral("b id&1"));
    QCOMPARE(request.query.queryItems().size(), 1);
    // Remembered, applied and reported once.
    QCOMPARE(Skinpick::getLocalCache(), QStringLiteral("b"));
    // The code is kept under skinCode in the group Theme of the user's ini file, read here through
    // a separate QSettings.
    QSettings file(PATH::Instance().userConfig(), QSettings::IniFormat);
    QCOMPARE(file.value(QStringLiteral("Theme/skinCode")).toString(), QStringLiteral("b"));
    const QString cover = PATH::Instance().chatThemePath() + QStringLiteral("/b_playerCameraCoverImage.png");
    // The style names the local copy of the cover, which was downloaded together with the list.
    QCOMPARE(m_host->area->styleSheet(), QStringLiteral("QWidget{border-image:url(\"%1\")}").arg(cover));
    QCOMPARE(reported, withCallback ? QStringList{"b"} : QStringList());
    QVERIFY(choice->isChecked());
    QCOMPARE(choice->text(), QStringLiteral("使用中"));
    QVERIFY(button(dialog, QStringLiteral("a"))->isEnabled());
    QVERIFY(!button(dialog, QStringLiteral("a"))->isChecked());

    // Slides out and goes once the slide is over.
    QVERIFY(destroyed.isEmpty());
    // From here on the dialog and its buttons are gone, so only the spy and local values may be
    // used.
    QVERIFY(destroyed.wait(5000));
    // A lower bound only: the clock started before the click and includes the request. It shows
    // that the dialog slid out instead of vanishing at once.
    QVERIFY(sinceChoice.elapsed() >= Skinpick::kSlideMs);
    QCOMPARE(reported.size(), withCallback ? 1 : 0);
}

// A choice counts only with a successful HTTP status and the number 0 as code. The last body alone
// would pass; its status 500 is what refuses it.
void TestSkinDialog::refusedChoiceRestoresTheButtons_data()
{
    QTest::addColumn<ScriptedReply>("reply");
    QTest::newRow("code 1") << scriptedReply(200, R"({"code":1,"message":"no"})");
    QTest::newRow("code as text") << scriptedReply(200, R"({"code":"0"})");
    QTest::newRow("not JSON") << scriptedReply(200, "<html>");
    QTest::newRow("failed request") << scriptedReply(500, R"({"code":0})");
}

void TestSkinDialog::refusedChoiceRestoresTheButtons()
{
    QFETCH(ScriptedReply, reply);
    m_server.setReply(kSetPath, reply);
    Skinpick::setLoacalCache(QStringLiteral("skinCode"), QStringLiteral("a"));
    int calls = 0;
    Skinpick *dialog = open([&calls](const QString &) { ++calls; });
    QVERIFY(dialog);
    QPushButton *choice = button(dialog, QStringLiteral("b"));
    choice->click();

    QCOMPARE(m_server.requestCount(kSetPath), 1);
    // After a refusal the buttons must look as they did at opening: "a" still in use, all enabled,
    // and no label left inside a button.
    for (const auto &skin : listed(dialog)) {
        const bool inUse = skin.first == QLatin1String("a");
        QVERIFY(skin.second->isEnabled());
        QCOMPARE(skin.second->isChecked(), inUse);
        QCOMPARE(skin.second->text(), inUse ? QStringLiteral("使用中") : QStringLiteral("使用"));
        QVERIFY(skin.second->findChildren<QLabel *>().isEmpty());
    }
    QCOMPARE(Skinpick::getLocalCache(), QStringLiteral("a"));
    QCOMPARE(m_host->area->styleSheet(), QString());
    QCOMPARE(calls, 0);
    QVERIFY(dialog->isVisible());

    // The student may choose again; this time the service takes it.
    m_server.setJsonReply(kSetPath, R"({"code":0})");
    // The refusal left the rows in place, so the same button still works. The test ends while the
    // dialog is sliding out, and cleanup removes it with the host.
    choice->click();
    QCOMPARE(Skinpick::getLocalCache(), QStringLiteral("b"));
    QCOMPARE(calls, 1);
}

void TestSkinDialog::closeButtonCloses()
{
    int calls = 0;
    Skinpick *dialog = open([&calls](const QString &) { ++calls; });
    QVERIFY(dialog);
    auto *close = dialog->findChild<QPushButton *>(QStringLiteral("CloseBtn"));
    QVERIFY(close);
    QCOMPARE(close->text(), QStringLiteral("×"));
    QSignalSpy destroyed(dialog, &QObject::destroyed);
    close->click();
    QVERIFY(destroyed.wait(5000));
    // Closing is not a choice: no callback, no request, and the remembered code stays empty as
    // init left it.
    QCOMPARE(calls, 0);
    QCOMPARE(m_server.requestCount(kSetPath), 0);
    QCOMPARE(Skinpick::getLocalCache(), QString());
}

void TestSkinDialog::closingDuringTheListEndsTheWorker()
{
    // The list takes far longer than the client's timeout would allow to wait for.
    ScriptedReply slow = scriptedReply(200, R"({"code":0,"data":[]})");
    // The reply stalls from its first byte, so the worker is still waiting for it when the dialog
    // is closed.
    slow.stallAfterBytes = 0;
    m_server.setReply(kListPath, slow);
    HttpUtil *http = HttpUtil::getInstance();
    const int timeout = http->timeoutMs();
    // With 120 seconds allowed for the request and 10 for the dialog to go, a worker that merely
    // waited for the timeout would fail the test; closing has to end the request. The list never
    // arrives, so open() cannot be used here.
    http->setTimeoutMs(120000);
    Skinpick::showPlayerThemeDialog(m_host.get(), {});
    auto *dialog = m_host->findChild<Skinpick *>();
    QVERIFY(dialog);
    QSignalSpy asked(&m_server, &TestHttpServer::requestReceived);
    // Closing starts only after the request has reached the server, so it meets a worker in the
    // middle of its request.
    QVERIFY(asked.wait(10000));
    QSignalSpy destroyed(dialog, &QObject::destroyed);
    dialog->findChild<QPushButton *>(QStringLiteral("CloseBtn"))->click();
    const bool gone = destroyed.wait(10000);
    // Put back before the check below, because a failing QVERIFY leaves the function and the
    // client is shared with the later tests.
    http->setTimeoutMs(timeout);
    QVERIFY(gone);
}

// The list counts as shown even when it failed, otherwise open() would run into its 15 seconds.
// The user sees the titled dialog with no rows.
void TestSkinDialog::failedListShowsTheTitleAndNoSkins()
{
    m_server.setJsonReply(kListPath, R"({"code":1,"data":[]})");
    Skinpick *dialog = open();
    QVERIFY(dialog);
    QVERIFY(dialog->isVisible());
    bool titled = false;
    for (QLabel *label : dialog->findChildren<QLabel *>(QStringLiteral("TitleLabel")))
        titled = titled || (label->isVisible() && label->text() == QStringLiteral("更换皮肤"));
    QVERIFY(titled);
    QCOMPARE(dialog->findChild<QListWidget *>(QStringLiteral("ListWidget"))->count(), 0);
}

void TestSkinDialog::refusedWithoutAHost()
{
    int calls = 0;
    // Must be registered before the call. QtTest also fails the test if this exact warning does
    // not appear, so it checks the message as well as hiding it.
    QTest::ignoreMessage(QtWarningMsg, "skin dialog: asked for without a host window; not shown");
    Skinpick::showPlayerThemeDialog(nullptr, [&calls](const QString &) { ++calls; });
    // Without a host there is no parent to search, so all windows of the application are looked
    // through.
    for (QWidget *window : QApplication::topLevelWidgets())
        QVERIFY(!qobject_cast<Skinpick *>(window));
    QCOMPARE(calls, 0);
    QCOMPARE(m_server.requestCount(kListPath), 0);
}

// A resource missing from the build would make the movie invalid or the style empty. The selector
// uses the object name by which listed() finds the buttons, and the delete-on-close attribute is
// what lets the other tests wait for destroyed. The list is not waited for.
void TestSkinDialog::styleAndAnimationAreCompiledIn()
{
    QMovie loading(QStringLiteral(":/images/resources/btn_loading.gif"));
    QVERIFY(loading.isValid());
    QVERIFY(loading.frameCount() > 1);
    Skinpick::showPlayerThemeDialog(m_host.get(), {});
    auto *dialog = m_host->findChild<Skinpick *>();
    QVERIFY(dialog);
    QVERIFY(dialog->styleSheet().contains(QLatin1String("#UseBtn:checked")));
    QVERIFY(dialog->testAttribute(Qt::WA_DeleteOnClose));
    QCOMPARE(dialog->windowModality(), Qt::ApplicationModal);
}

// Supplies the QApplication that the widgets need. The class is declared in a .cpp file, so its
// moc output has to be included after it.
QTEST_MAIN(TestSkinDialog)
#include "tst_skindialog.moc"
