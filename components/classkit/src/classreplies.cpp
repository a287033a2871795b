// The asynchronous replies of the live class, the classroom screenshot road
// and the credits of progress posts. The reply buffers stay HttpUtil's: read
// during the call, never kept.
#include "classreplies.h"

#include "appdatamanager.h"
#include "appproperties.h"
#include "classinfo.h"
#include "classkitlogging.h"
#include "classkittrace.h"
#include "classmanager.h"
#include "classprogram.h"
#include "classroomhost.h"
#include "classroomwindow.h"
#include "classroomassessmentwidget.h"
#include "credittipui.h"
#include "goldawardwidget.h"
#include "httputil.h"
#include "jsonutil.h"
#include "managerwindow.h"
#include "rtcmanager.h"
#include "soundplayer.h"
#include "studymanager.h"
#include "toast.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QMainWindow>
#include <QGuiApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPixmap>
#include <QScreen>
#include <QTimer>

namespace {

constexpr int kToastKind = 20;
constexpr int kRedEnvelopesGone = 10002;
// These player types also travel with an upload and come back with its answer, which is how
// onUploadFile matches the two.
constexpr int kScreenShotThreeSplit = 2;
constexpr int kScreenShotWholeBody = 4;
const char kGoldSound[] = "resources/musics/gold.wav";

// The root object of a reply; empty for a body that is not a JSON object.
QJsonObject replyObject(const QByteArray *reply, bool *valid = nullptr)
{
    // Stays empty when the reply is null or does not parse. Callers that must tell this from a
    // genuine empty object pass valid.
    QJsonObject object;
    const bool ok = reply && JsonUtil::parseObject(*reply, object);
    if (valid)
        *valid = ok;
    return object;
}

QString replyText(const QByteArray *reply)
{
    return reply ? QString::fromUtf8(*reply) : QString();
}


// Coin awards announce one showing each and go with it.
void showGoldAward(QWidget *window, GoldAwardWidget::Type type, int coins)
{
    auto *award = new GoldAwardWidget(window, type, coins);
    award->setAttribute(Qt::WA_DeleteOnClose);
    award->show();
}

} // namespace

// The timer is its own context object for the connection, so destroying it together with this
// object also removes the callback, which captures nothing.
ClassReplies::ClassReplies(ClassroomHost *host) : m_host(host), m_signInTimer(std::make_unique<QTimer>())
{
    m_signInTimer->setSingleShot(true);
    // Qt's default coarse timers may be off by up to five percent, which is noticeable on a long
    // delay; the precise type keeps to milliseconds.
    m_signInTimer->setTimerType(Qt::PreciseTimer);
    QObject::connect(m_signInTimer.get(), &QTimer::timeout, m_signInTimer.get(), [] {
        // The address and both ids are read when the timer fires, not when the sign-in is
        // scheduled, so they belong to the room joined at that moment.
        const QString url = HttpUtil::appendQuery(
            AppProperties::signInUrl.get(),
            {{QStringLiteral("live_room_id"), AppProperties::liveRoomId.get()},
             {QStringLiteral("user_join_id"), AppProperties::userJoinLiveRoomId.get()}});
        HttpUtil::getInstance()->signIn(url);
    });
}

ClassReplies::~ClassReplies() = default;

void ClassReplies::scheduleSignIn(int delayMs)
{
    // Starting again replaces a pending sign-in, so at most one is waiting.
    m_signInTimer->start(delayMs);
}

void ClassReplies::cancelSignIn()
{
    m_signInTimer->stop();
}

bool ClassReplies::signInPending() const
{
    return m_signInTimer->isActive();
}

QByteArray ClassReplies::postLeaveRequest()
{
    const QString url = HttpUtil::appendQuery(
        AppProperties::leaveLiveUrl.get(), {{QStringLiteral("user_join_id"), AppProperties::userJoinLiveRoomId.get()}});
    // The reply body is returned to the caller instead of being handled here like the asynchronous
    // ones.
    return HttpUtil::getInstance()->leaveLive(url);
}

bool ClassReplies::isClassroomPlayerType(int playerType)
{
    return playerType == kScreenShotThreeSplit || playerType == kScreenShotWholeBody;
}

// Null without a classroom. Awards then fall back to the main window, while the assessment is not
// shown at all.
QWidget *ClassReplies::classroomWidget() const
{
    ClassroomWindow *window = m_host->classroomWindow();
    return window ? window->classroomWidget() : nullptr;
}

QWidget *ClassReplies::awardParent() const
{
    if (QWidget *window = classroomWidget())
        return window;
    // Centred on the main window, not lost with a window that is not there.
    return ManagerWindow::Instance().getMainWindowPtr();
}

void ClassReplies::onSignIn(const QByteArray *reply)
{
    CLASSKIT_REACHED();
    qCDebug(lcClasskit).noquote() << "请求签到结果:" << replyText(reply);
    const QJsonObject object = replyObject(reply);
    const int coins = JsonUtil::toInt(object.value(QLatin1String("data")));
    // A reply with code 0 and data 5 shows an award of 5 coins. Another code, or no coins, ends
    // here in silence.
    if (JsonUtil::toInt(object.value(QLatin1String("code"))) != 0 || coins <= 0)
        return;
    // Over the classroom of the class being held, whichever layout it has.
    showGoldAward(awardParent(), GoldAwardWidget::SignIn, coins);
}

void ClassReplies::onMicrophoneEnd(const QByteArray *reply)
{
    CLASSKIT_REACHED();
    const QJsonObject object = replyObject(reply);
    const int coins = JsonUtil::toInt(object.value(QLatin1String("data")));
    // Stricter than the sign-in: the message must also be exactly ok before a prize is announced.
    if (JsonUtil::toInt(object.value(QLatin1String("code"))) != 0
        || object.value(QLatin1String("message")).toString() != QLatin1String("ok") || coins == 0)
        return;
    // The window takes the prize as a message text, so 3 coins become a SHOW_PRIZE object with
    // coinNum 3.
    const QString message =
        QStringLiteral("{\"type\": \"SHOW_PRIZE\",\"data\" : {\"flag\": true,\"coinNum\" : %1}}").arg(coins);
    if (ClassroomWindow *window = m_host->classroomWindow())
        window->showLinkMicPrize(message);
    // Through the audience engine where the program has it play there.
    const QString sound = QCoreApplication::applicationDirPath() + QLatin1Char('/') + QLatin1String(kGoldSound);
    // The engine is tried only where the program wants it, and a failed attempt falls through to
    // the local player, so the sound is not lost. The engine gets a full path, the local player
    // the relative one.
    if (!m_host->program().prizeSoundThroughEngine() || !RtcManager::getInstance()->playAudio(sound))
        SoundPlayer::instance()->play(QLatin1String(kGoldSound));
}

void ClassReplies::onDrawRedEnvelope(const QByteArray *reply)
{
    CLASSKIT_REACHED();
    qCDebug(lcClasskit).noquote() << "InteractionLiveManager::onDrawRedEnvelope:" << replyText(reply);
    bool valid = false;
    const QJsonObject object = replyObject(reply, &valid);
    // A reply that is no JSON object says nothing about a draw: no award.
    if (!valid) {
        qCWarning(lcClasskit) << "红包结果无法解析";
        return;
    }
    const int code = JsonUtil::toInt(object.value(QLatin1String("code")));
    int won = 0;
    const QJsonObject data = object.value(QLatin1String("data")).toObject();
    // The count is taken only from a successful draw. A failure code leaves won at 0, whatever
    // data the reply carries.
    if (code == 0 && data.contains(QLatin1String("cnt")))
        won = JsonUtil::toInt(data.value(QLatin1String("cnt")));
    // Only set here, and not cleared by a later draw that wins nothing.
    if (won > 0)
        m_isHaveRedEnvelope = true;
    qCDebug(lcClasskit) << "收到红包数为:" << won;
    // A successful draw without a count still shows the award, with 0. Codes other than success
    // and none left show nothing.
    if (code == 0) {
        showGoldAward(awardParent(), GoldAwardWidget::Reward, won);
    } else if (code == kRedEnvelopesGone) {
        Toast::showToast(kToastKind, QStringLiteral("手慢了，红包抢完啦"));
    }
}

void ClassReplies::onCanAssessment(const QByteArray *reply)
{
    CLASSKIT_REACHED();
    qCDebug(lcClasskit).noquote() << "查询评价结果为:" << replyText(reply);
    const QJsonObject object = replyObject(reply);
    // Both codes must report success before the student is asked to rate the lesson.
    if (JsonUtil::toInt(object.value(QLatin1String("code"))) != 0
        || JsonUtil::toInt(object.value(QLatin1String("rpco"))) != 200)
        return;
    QWidget *window = classroomWidget();
    // Unlike an award, the assessment has no fallback parent: a student who has left the classroom
    // is not asked.
    if (!window)
        return;
    const QJsonObject offered =
        object.value(QLatin1String("rpbd")).toObject().value(QLatin1String("sta")).toObject();
    QMap<int, QList<QVariant>> marks;
    // The service keys its marks by the score as text, so "3" fills entry 3. A score it does not
    // offer gets an empty list, which leaves the map with an entry for each score up to kMaxScore.
    for (int score = 1; score <= ClassroomAssessmentWidget::kMaxScore; ++score)
        marks.insert(score, offered.value(QString::number(score)).toArray().toVariantList());
    auto *assessment = new ClassroomAssessmentWidget(window);
    // The marks are filled in before the widget is shown, so it does not appear empty.
    assessment->initUIMark(marks);
    assessment->show();
}

void ClassReplies::onCurriculumAssessment(const QByteArray *reply)
{
    CLASSKIT_REACHED();
    qCDebug(lcClasskit).noquote() << "课后评价返回结果:" << replyText(reply);
    bool valid = false;
    const QJsonObject object = replyObject(reply, &valid);
    // Without this check an unreadable body would be reported to the student below as a failed
    // rating.
    if (!valid)
        return;
    const int rpco = JsonUtil::toInt(object.value(QLatin1String("rpco")));
    if (rpco != 200) {
        Toast::showToast(kToastKind, QStringLiteral("%1:%2").arg(QStringLiteral("评价失败，错误代码为")).arg(rpco));
        return;
    }
    const QJsonObject prompt =
        object.value(QLatin1String("rpbd")).toObject().value(QLatin1String("creditRewardPrompt")).toObject();
    const int creditPoint = JsonUtil::toInt(prompt.value(QLatin1String("creditPoint")));
    const QString title = prompt.value(QLatin1String("title")).toString();
    qCDebug(lcClasskit).noquote() << "creditPoint:" << creditPoint << "msg:" << title;
    // The tip needs both parts: 10 points without a title, or a title with 0 points, show nothing
    // although the rating itself succeeded.
    if (creditPoint <= 0 || title.isEmpty())
        return;
    CreditTipUi::showForAnimation(awardParent(), title, creditPoint);
}

void ClassReplies::onScreenShot(int playerType, QString &mark)
{
    CLASSKIT_REACHED();
    Q_UNUSED(mark)
    m_pendingScreenShotPlayerType = playerType;
    // Only a classroom window is ever grabbed: never the whole screen.
    QWidget *window = nullptr;
    // The window comes from the layout the player type names, not from the classroom currently
    // shown. Other types leave it null, but the type is already stored by then for screenCB.
    if (playerType == kScreenShotThreeSplit)
        window = m_host->threeSplitWindow();
    else if (playerType == kScreenShotWholeBody)
        window = m_host->wholeBodyWindow();
    if (!window)
        return;
    // The folder is relative to the process's working directory and made on first use. If it
    // cannot be made, the shot is given up without a message.
    QDir current = QDir::current();
    if (!current.exists(QStringLiteral("ScreenShot")) && !current.mkdir(QStringLiteral("ScreenShot")))
        return;
    const QString path = current.path() + QStringLiteral("/ScreenShot/")
        + QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd-hh-mm-ss")) + QStringLiteral(".png");
    QPixmap picture;
    // Grabbing from the screen captures what is displayed in the window, including video drawn
    // natively. The fallback below has the widgets paint themselves instead.
    if (QScreen *screen = QGuiApplication::primaryScreen())
        picture = screen->grabWindow(window->winId());
    // Platforms that cannot read the window back from the screen.
    if (picture.isNull())
        picture = window->grab();
    // Only a file that was really written goes on to the upload.
    if (!picture.save(path, "PNG"))
        return;
    upload(path, playerType);
}

void ClassReplies::upload(const QString &path, int playerType)
{
    // Noted before the request is sent, so the answer finds its entry however soon it comes. The
    // list may hold a type twice: after two shots of type 2 it is [2, 2], and each answer takes
    // one away.
    m_pendingUploads.append(playerType);
    HttpUtil::getInstance()->uploadFile(AppProperties::ossUploadUrl.get(), path, playerType);
}

void ClassReplies::screenCB(int result, const char *path)
{
    CLASSKIT_REACHED();
    // A non-zero result and a null or empty path are all treated as a failed mark, and the student
    // is told.
    if (result != 0 || !path || !*path) {
        Toast::showToast(kToastKind, QStringLiteral("标记失败"));
        return;
    }
    // The callback carries no player type, so the one from the latest onScreenShot is used. Before
    // any classroom shot it matches neither layout and the picture is not uploaded.
    if (!ClassReplies::isClassroomPlayerType(m_pendingScreenShotPlayerType))
        return;
    // The path arrives in the system's local encoding; reading it as UTF-8 could break names with
    // non-ASCII characters.
    upload(QString::fromLocal8Bit(path), m_pendingScreenShotPlayerType);
}

QByteArray ClassReplies::screenShotBindBody(const QString &imageUrl, const QString &thumbnailUrl,
                                                      qint64 shotTime)
{
    // The client's ids come straight from its current class info, so the body describes the class
    // held when it is built.
    const ClassInfo &classInfo = AppDataManager::getInstance()->getClassInfo();
    return HttpUtil::screenShotBindBody({QString::number(classInfo.productId), QString::number(classInfo.subjectId),
                                         classInfo.lessonId, QStringLiteral("LIVE"), imageUrl, thumbnailUrl,
                                         static_cast<int>(shotTime)});
}

QByteArray ClassReplies::screenShotBindBody(const ClassProgram &program, const QString &imageUrl,
                                            const QString &thumbnailUrl, qint64 shotTime)
{
    // The client keeps to its own overload. What follows is for the frame, whose product, subject
    // and lesson ids are already text.
    if (program.kind() == ClassProgram::Kind::Client)
        return screenShotBindBody(imageUrl, thumbnailUrl, shotTime);
    HttpUtil::ScreenShotBinding binding;
    binding.goodsId = program.productId();
    binding.subjectId = program.subjectId();
    binding.courseId = program.lessonId();
    binding.playType = QStringLiteral("LIVE");
    binding.imageUrl = imageUrl;
    binding.thumbnailUrl = thumbnailUrl;
    binding.shotTimeMs = static_cast<qint32>(shotTime);
    return HttpUtil::screenShotBindBody(binding);
}

void ClassReplies::onUploadFile(const QByteArray *reply, int playerType)
{
    CLASSKIT_REACHED();
    // Read first, before the bind request, so the time used is the one that held when the answer
    // came in.
    const qint64 shotTime = StudyManager::getInstance()->getShotTime();
    // Only the answer to an upload of this object's own.
    if (!ClassReplies::isClassroomPlayerType(playerType) || !m_pendingUploads.removeOne(playerType))
        return;
    QMap<QString, QVariant> uploaded;
    JsonUtil::uploadFile(reply, &uploaded);
    const QString url = uploaded.value(QStringLiteral("url")).toString();
    // A missing url is the one sign of a failed upload checked here. A missing thumbnail is
    // accepted and sent as an empty string.
    if (url.isEmpty()) {
        Toast::showToast(kToastKind, QStringLiteral("标记失败"));
        return;
    }
    // The bind reply is used on the very next lines, so this call has to finish before the student
    // can be told the outcome.
    const QByteArray bindReply =
        HttpUtil::getInstance()->addScreenShot(AppProperties::addScreenShotUrl.get(),
                                               screenShotBindBody(m_host->program(), url,
                                                                  uploaded.value(QStringLiteral("thumbnailUrl")).toString(),
                                                                  shotTime),
                                               false);
    qCDebug(lcClasskit).noquote() << "绑定截图信息结果:" << QString::fromUtf8(bindReply);
    // The mark counts once the service kept it.
    QJsonObject bound;
    // An unreadable reply counts as not kept: parsing comes first, and isSuccess is asked only
    // about an object that parsed.
    const bool kept = JsonUtil::parseObject(bindReply, bound) && JsonUtil::isSuccess(bound);
    Toast::showToast(kToastKind, kept ? QStringLiteral("标记成功") : QStringLiteral("标记失败"));
}

void ClassReplies::onFinishStudyReport(QMap<QString, QVariant> &report)
{
    const QString title = report.value(QStringLiteral("msg")).toString();
    const int creditPoint = report.value(QStringLiteral("creditPoint")).toInt();
    // Stays null for study types other than the two live layouts, and for a layout with no open
    // window. The tip is then dropped, with no fallback to the main window.
    QWidget *window = nullptr;
    const StudyType studyType = ClassManager::getInstance()->getStudyType();
    if (studyType == StudyWholeBodyLive)
        window = m_host->wholeBodyWindow();
    else if (studyType == StudyThreeSplitLive)
        window = m_host->threeSplitWindow();
    // Title and points come from the report as they are, with a missing entry read as empty text
    // or 0.
    if (window)
        CreditTipUi::showForAnimation(window, title, creditPoint);
}
