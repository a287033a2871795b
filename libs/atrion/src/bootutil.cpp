/*
 * Readies the host's start: the URL table is written from the configuration, and the signed-in
 * student's ids are copied from the stored login into application properties. The login is read
 * through the controller's login manager, so InitData has an effect only after the controller's
 * init. The update and test entries use none of that state.
 */
#include "bootutil.h"

#include "atrion/loginmanager.h"
#include "appproperties.h"
#include "atrionlogging.h"
#include "classroomassessmentwidget.h"
#include "configuremanager.h"
#include "controller.h"
#include "jsonutil.h"
#include "updateutil.h"

void BootUtil::loadData()
{
    ConfigureManager::Instance().applyUrlTable();
}

void BootUtil::InitData()
{
    // This builds the controller when there is none, but a fresh one is not initialised, so the
    // call still ends at the warning.
    Controller *controller = Controller::getInstance();
    if (!controller->isInitialised() || !controller->getLoginManager()) {
        qCWarning(lcAtrion) << "BootUtil::InitData before the controller's init: nothing done";
        return;
    }
    QString data;
    QString error;
    controller->getLoginManager()->getLoginData(data, error);
    const QByteArray record = data.toUtf8();
    QMap<QString, QVariant> login;
    JsonUtil::getLoginData(&record, &login);
    // A record without the key stores an empty text over the old value.
    AppProperties::userId.set(login.value(QStringLiteral("tmid")).toString());
    AppProperties::mobile.set(login.value(QStringLiteral("mobile")).toString());
    AppProperties::environment.set(ConfigureManager::Instance().getConfigJson()->environment());
}

void BootUtil::testUI()
{
    // Nothing keeps it: it closes as any top-level window does.
    auto *assessment = new ClassroomAssessmentWidget(nullptr);
    assessment->setAttribute(Qt::WA_DeleteOnClose);
    assessment->show();
}

bool BootUtil::prepareUpdate()
{
    qCDebug(lcAtrion) << "准备升级程序";
    QString error;
    if (!UpdateUtil::prepareUpdate(&error)) {
        qCWarning(lcAtrion).noquote() << "BootUtil::prepareUpdate: no updater is ready:" << error;
        return false;
    }
    qCDebug(lcAtrion).noquote() << "升级程序已就绪:" << UpdateUtil::stagedUpdaterProgram();
    return true;
}
