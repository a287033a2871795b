/*
 * Runs the title bar of a live classroom window. Button clicks arrive in the on_ slots, which
 * either act on the main window, the screen's gamma ramp or the skin dialog, or pass the request
 * on as a signal. The eye-protection state lives in the DeviceGammaRamp singleton, and the button
 * only mirrors it. A picked skin goes straight to the chat page as a script message.
 */
#include "threesplitscreentitlewidget.h"

#include "cefview.h"
#include "devicegammaramp.h"
#include "interactionmanager.h"
#include "managerwindow.h"
#include "pageview.h"
#include "rtcmanager.h"
#include "safetylock.h"
#include "skinpick.h"

#include <QJsonObject>
#include <QMainWindow>

ThreeSplitScreenTitleWidget::ThreeSplitScreenTitleWidget(QWidget *parent) : QWidget(parent)
{
    setupUi(this);
    // Qt::Dialog makes the bar a window of its own although it has a parent; without it the bar
    // would be drawn inside the parent as a child widget.
    setWindowFlags(windowFlags() | Qt::FramelessWindowHint | Qt::Dialog);
    setAttribute(Qt::WA_TranslucentBackground);
    // Building a classroom window starts the student without a link-mic.
    if (InteractionManager *interaction = RtcManager::getInstance()->getInteractionManager())
        interaction->setVideoInteractiveStatus(VideoInteractiveNone);
    pushButtonClose->setToolTip(QStringLiteral("关闭"));
    pushButtonMinimized->setToolTip(QStringLiteral("最小化"));
    btn_protectEyes->setCheckable(true);
    if (!DeviceGammaRamp::Instance().protectEyesIsSupport())
        btn_protectEyes->hide();
}

ThreeSplitScreenTitleWidget::~ThreeSplitScreenTitleWidget() = default;

void ThreeSplitScreenTitleWidget::setLessonName(const QString &name)
{
    labelLessonName->setText(name);
}

void ThreeSplitScreenTitleWidget::setThemeButtonVisiable(bool visible)
{
    btn_changeTheme->setVisible(visible);
}

void ThreeSplitScreenTitleWidget::on_pushButtonSet_clicked()
{
    emit settingsRequested();
}

void ThreeSplitScreenTitleWidget::on_pushButtonMinimized_clicked()
{
    if (!SafetyLock::canBeOperated(true))
        return;
    if (QMainWindow *mainWindow = ManagerWindow::Instance().getMainWindowPtr())
        mainWindow->showMinimized();
}

void ThreeSplitScreenTitleWidget::on_pushButtonClose_clicked()
{
    if (!SafetyLock::canBeOperated(true))
        return;
    // The gamma ramp belongs to the screen, not to this window, so it is put back before the close
    // request goes out; otherwise the tint would outlast the classroom.
    DeviceGammaRamp &gamma = DeviceGammaRamp::Instance();
    if (gamma.protectEyesIsEnable()) {
        btn_protectEyes->setChecked(false);
        gamma.setDefaultGammaRamp(true);
    }
    emit close();
}

void ThreeSplitScreenTitleWidget::on_btn_protectEyes_clicked()
{
    // The screen's state decides, not the button's.
    DeviceGammaRamp &gamma = DeviceGammaRamp::Instance();
    // A click has already toggled the checkable button, so both branches set its state again from
    // the ramp and the two cannot drift apart.
    if (gamma.protectEyesIsEnable()) {
        gamma.setDefaultGammaRamp(true);
        btn_protectEyes->setChecked(false);
    } else {
        gamma.setProtectEyesGammaRamp();
        btn_protectEyes->setChecked(true);
    }
}

void ThreeSplitScreenTitleWidget::on_btn_changeTheme_clicked()
{
    // The callback is a static function, so the dialog holds no pointer to this bar through it.
    Skinpick::showPlayerThemeDialog(themeDialogParent(), &ThreeSplitScreenTitleWidget::sendSkinChanged);
}

void ThreeSplitScreenTitleWidget::sendSkinChanged(const QString &skinCode)
{
    // The cast gives null both when no view has this name and when it is of another type; the
    // message is then dropped.
    auto *chat = qobject_cast<CefView *>(ManagerWindow::Instance().getCefByName(QStringLiteral("m_chatCefView")));
    if (!chat)
        return;
    // The page parses the indented form.
    chat->InvokeJs(PageView::pageMessage(QStringLiteral("ON_PLAYERTHEME_CHANGED"),
                                         QJsonObject{{QStringLiteral("skinCode"), skinCode}},
                                         QJsonDocument::Indented));
}

void ThreeSplitScreenTitleWidget::showEvent(QShowEvent *event)
{
    setAttribute(Qt::WA_Mapped);
    QWidget::showEvent(event);
}

void ThreeSplitScreenTitleWidget::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
}
