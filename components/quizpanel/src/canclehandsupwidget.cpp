/*
 * Lets a student take back a raised hand. Clicking the button asks for confirmation, clears the
 * local interaction status, sends the cancel signal through withdrawHand and shows a toast.
 */
#include "canclehandsupwidget.h"

#include "ui_canclehandsupwidget.h"

#include "configuremanager.h"
#include "interactionmanager.h"
#include "messageboxdiallog.h"
#include "quizpanellogging.h"
#include "rtcmanager.h"
#include "signalcommand.h"
#include "studentprofile.h"
#include "toast.h"

namespace {
constexpr int kToastKind = 20;
} // namespace

CancleHandsUpWidget::CancleHandsUpWidget(QWidget *parent) : QWidget(parent), ui(new Ui::CancleHandsUpWidget)
{
    ui->setupUi(this);
    // Qt::Dialog makes this a window of its own even when it has a parent.
    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
    setAttribute(Qt::WA_TranslucentBackground);
}

CancleHandsUpWidget::~CancleHandsUpWidget()
{
    delete ui;
}

void CancleHandsUpWidget::on_pushButtonCancle_clicked()
{
    MessageBoxDiallog box(nullptr, QStringLiteral("确定取消举手吗？"));
    box.setStage(ConfigureManager::Instance().getStage());
    // Any result but 1 leaves the hand raised and sends nothing.
    if (box.exec() != 1)
        return;
    RtcManager::getInstance()->getInteractionManager()->setVideoInteractiveStatus(VideoInteractiveNone);
    qCDebug(lcQuizpanel) << "取消举手";
    withdrawHand();
    Toast::showToast(kToastKind, QStringLiteral("你已取消举手"));
}

void CancleHandsUpWidget::withdrawHand()
{
    // Sends the signal alone; the status and the toast are left to the caller.
    RtcManager::getInstance()->cancleHandsUp(SignalCommand::cancelHandUp(StudentProfile::current()));
}
