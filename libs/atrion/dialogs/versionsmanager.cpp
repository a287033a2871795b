#include "atrion/versionsmanager.h"

#include "appproperties.h"
#include "atrionlogging.h"
#include "bootutil.h"
#include "controller.h"
#include "httputil.h"
#include "jsonutil.h"
#include "modalbox.h"
#include "updatecontroller.h"
#include "userdatautil.h"
#include "versionutil.h"

#include <QCoreApplication>
#include <QTimer>

namespace atrion {

namespace {

// A whole reply of the record's check holds exactly these many keys.
constexpr int kOfferKeys = 8;
constexpr int kUpdateType = 2;

int s_goOnDelayMs = VersionsManager::kGoOnDelayMs;

VersionsManager::ProgramEnd &programEnd()
{
    static VersionsManager::ProgramEnd end;
    return end;
}

// The service's offer, asked synchronously; readable is false for a failed
// request (an empty reply) and for a reply that is no JSON object.
QMap<QString, QVariant> requestOffer(bool *readable)
{
    const QByteArray reply = HttpUtil::getInstance()->getVersion(AppProperties::versionUrlPlus.get(), false);
    // The reply names the package's address, which may carry a signature: its size only.
    qCDebug(lcAtrion).noquote() << QStringLiteral("请求版本结果:") << reply.size() << "bytes";
    QMap<QString, QVariant> keys;
    *readable = !reply.isEmpty() && JsonUtil::getVersionPlus(reply, &keys);
    return keys;
}

void tellStartFailed()
{
    ModalBox::warning(nullptr, QStringLiteral("提示"), VersionsManager::startFailedText());
}

} // namespace

void VersionsManager::setGoOnDelayForTest(int delayMs)
{
    s_goOnDelayMs = delayMs > 0 ? delayMs : kGoOnDelayMs;
}

int VersionsManager::goOnDelayMs()
{
    return s_goOnDelayMs;
}

void VersionsManager::setProgramEndForTest(ProgramEnd end)
{
    programEnd() = std::move(end);
}

VersionsManager::VersionsManager(QObject *parent) : QObject(parent), m_versionInfo(std::make_unique<VersionInfo>())
{
}

VersionsManager::~VersionsManager() = default;

void VersionsManager::setVersionInfo(VersionInfo *info)
{
    if (info != m_versionInfo.get())
        m_versionInfo.reset(info ? info : new VersionInfo);
}

bool VersionsManager::abandoned() const
{
    const VersionsManager *holder = Controller::getInstance()->getVersionsManager();
    return holder ? holder->m_abandonUpdate : m_abandonUpdate;
}

void VersionsManager::goOn()
{
    Controller::getInstance()->showLoginWidget();
}

void VersionsManager::endProgram()
{
    qCInfo(lcAtrion) << "the updater has started: the program ends";
    if (programEnd()) {
        programEnd()();
        return;
    }
    QCoreApplication::exit(0);
}

VersionsManager::UpdateStart VersionsManager::startPrepared(const QStringList &arguments)
{
    switch (UpdateController::getInstance()->startUpdate(arguments)) {
    case UpdateController::Started:
        return UpdateStart::Started;
    case UpdateController::Refused:
        return UpdateStart::Refused;
    default:
        tellStartFailed();
        return UpdateStart::Failed;
    }
}

VersionsManager::UpdateStart VersionsManager::startUpdate(const QStringList &arguments)
{
    // A bad offer readies nothing.
    QString reason;
    if (!UpdateController::checkArguments(arguments, &reason)) {
        qCWarning(lcAtrion) << "update not started:" << reason;
        return UpdateStart::Refused;
    }
    if (!BootUtil::prepareUpdate()) {
        tellStartFailed();
        return UpdateStart::Failed;
    }
    return startPrepared(arguments);
}

void VersionsManager::keepOffer(const QMap<QString, QVariant> &keys)
{
    if (keys.value(QStringLiteral("isUpgrade")).toBool())
        *m_versionInfo = VersionInfo::fromReply(keys);
}

VersionsManager::UpdateStart VersionsManager::startOfferedUpdate(const VersionInfo *record)
{
    const QString mode = QStringLiteral("reminder");
    if (record && record->getIsUpgrade() && !record->getDownloadUrl().isEmpty()) {
        qCInfo(lcAtrion) << "update start asked: the version record's offer" << record->getMaxVersion();
        return startUpdate(::VersionsManager::updaterArguments(*record, mode));
    }
    qCInfo(lcAtrion) << "update start asked: the older check's offer" << AppProperties::versionCode.get();
    return startUpdate(UpdateController::updaterArguments(AppProperties::path.get(), mode,
                                                          QCoreApplication::applicationVersion(),
                                                          AppProperties::versionCode.get(),
                                                          ::VersionsManager::notesArgument(AppProperties::updateLog.get())));
}

VersionsManager::CheckResult VersionsManager::checkVersion()
{
    bool readable = false;
    const QMap<QString, QVariant> keys = requestOffer(&readable);
    const auto text = [&keys](const char *key) { return keys.value(QLatin1String(key)).toString(); };
    // A failed request leaves no earlier offer behind for the settings dialog.
    AppProperties::updateType.set(kUpdateType);
    AppProperties::path.set(text("path"));
    AppProperties::updateLog.set(text("updateLog"));
    AppProperties::versionCode.set(text("versionCode"));
    AppProperties::miniVersion.set(text("miniVersion"));
    if (!readable) {
        qCWarning(lcAtrion) << "no readable version reply: the start goes on";
        goOn();
        return CheckResult::NoOffer;
    }
    UserDataUtil::getInstance()->setValue(QStringLiteral("updateLog"), text("updateLog"));

    if (abandoned()) {
        QTimer::singleShot(goOnDelayMs(), this, &VersionsManager::goOn);
        return CheckResult::Declined;
    }

    VersionUtil::setVersionInfo(keys);
    QString mode;
    QString offered;
    QString notes;
    if (!VersionUtil::isValidVersion()) {
        mode = QStringLiteral("update");
        offered = AppProperties::miniVersion.get();
        notes = ::VersionsManager::notesArgument(text("updateLog"));
    } else if (!VersionUtil::isLatestVersion()) {
        mode = QStringLiteral("reminder");
        offered = AppProperties::versionCode.get();
        notes = reminderNotes();
    } else {
        goOn();
        return CheckResult::NoOffer;
    }
    const QStringList arguments = UpdateController::updaterArguments(
        AppProperties::path.get(), mode, QCoreApplication::applicationVersion(), offered, notes);
    switch (startUpdate(arguments)) {
    case UpdateStart::Started:
        return CheckResult::UpdaterStarted;
    case UpdateStart::Refused:
        goOn();
        return CheckResult::NoOffer;
    case UpdateStart::Failed:
        break;
    }
    goOn();
    return CheckResult::UpdaterFailed;
}

VersionsManager::CheckResult VersionsManager::checkVersionPlus()
{
    bool readable = false;
    const QMap<QString, QVariant> keys = requestOffer(&readable);
    *m_versionInfo = VersionInfo::fromReply(keys);
    const VersionInfo &info = *m_versionInfo;
    if (keys.size() != kOfferKeys || !info.getIsUpgrade() || info.getDownloadUrl().isEmpty()) {
        goOn();
        return CheckResult::NoOffer;
    }
    if (!BootUtil::prepareUpdate()) {
        tellStartFailed();
        goOn();
        return CheckResult::UpdaterFailed;
    }
    if (info.getUpgradeMode() == QLatin1String("normal") && abandoned()) {
        // The readied updater stays in "temp".
        qCInfo(lcAtrion) << "optional update" << info.getMaxVersion() << "declined before: not offered again";
        goOn();
        return CheckResult::Declined;
    }
    const QStringList arguments =
        ::VersionsManager::updaterArguments(info, ::VersionsManager::updaterMode(info.getUpgradeMode()));
    switch (startPrepared(arguments)) {
    case UpdateStart::Started:
        return CheckResult::UpdaterStarted;
    case UpdateStart::Refused:
        goOn();
        return CheckResult::NoOffer;
    case UpdateStart::Failed:
        break;
    }
    goOn();
    return CheckResult::UpdaterFailed;
}

} // namespace atrion
