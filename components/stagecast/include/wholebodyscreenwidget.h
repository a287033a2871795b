#pragma once

#include "stagecast_export.h"

#include "rtctypes.h"

#include <QPointer>
#include "choicequestiondialog.h"

#include <QStringList>
#include <QWidget>

class InteractionWidget;
class QLineEdit;

// The whole-body classroom window. Its chat input is native, so chat bans
// reach it here; bullet comments of the chat page go to its barrage.
class STAGECAST_EXPORT WholeBodyScreenWidget : public QWidget
{
    Q_OBJECT
public:
    explicit WholeBodyScreenWidget(QWidget *parent = nullptr);
    ~WholeBodyScreenWidget() override;

    // A ban disables the chat input with the placeholder "禁言中"; a lift
    // enables it again with "请输入文字".
    void setDanmuForbiddenStatus(bool forbidden);
    bool danmuForbidden() const { return m_forbidden; }
    QLineEdit *chatInput() const { return m_chatInput; }

    // Added to the barrage while the barrage switch is on.
    void addDanmuMessage(const QString &message);
    void setBarrageOn(bool on) { m_barrageOn = on; }
    bool barrageOn() const { return m_barrageOn; }
    QStringList danmuMessages() const { return m_danmuMessages; }

    // After the main window's state changed: the title bar, the toolbar and
    // the video layout, when there is one, are marked as mapped so they take
    // input again, and the window repaints.
    void setEventMap();

    // Operations the live-class driver hands on to this window
    // (bodies in wholebodyscreenwidget_driver.cpp).
    void showWholeBodyScreenWidget();
    void hideWholeBodyScreenWidget();
    // Leaves the class: closes the classroom through the driver and shows
    // the main window again.
    void leaveLive();
    void loadChatUrl(const QString &url);
    QString chatUrl() const { return m_chatUrl; }
    void setLessonName(const QString &name);
    void reLayoutTwoSplitWidget(bool twoSplit);
    void hideWidgets();
    void setCameraWidgetUpdateEnable(bool enable);
    void showRedEnvelopeWidget(int seconds);
    void showRedEnvelopeRainWidget(int seconds);
    void showPraiseWidget();
    InteractionWidget *getInteractionWidget();
    void setNetworkQuality(int txQuality, int rxQuality);
    void setCpuOccupy(int percent);
    // The area the teacher's camera (or the second stream) is drawn into.
    QWidget *getCameraWidget() const;
    void showInteractiveInvitedDialog(SpeakMode mode, int mediaType, int seconds);
    void hideInteractiveInvitedDialog();
    // The link-mic pop-ups write the link-mic status: 1, 2, and 0 when hidden.
    void showCancleHandsUpWidget();
    void hideCancleHandsUpWidget();
    void showHangupWidget();
    void hideHangupWidget();
    // The question cards and the stop-answer pop-up of the in-class
    // questions; the cards come with the window's own pop-ups.
    void showChoiceDialog(QStringList &options, QStringList &answers, ChoiceMode mode);
    void showChoiceDialogPlus(QStringList &options, QStringList &answers);
    void showJudgeDialog(QStringList &answers);
    void showStopAnswerDialog();

signals:
    void sigLeaveLive();
    void sigDanmuAdded(const QString &message);
    void sigEventMapped();

private:
    QLineEdit *m_chatInput = nullptr;
    bool m_forbidden = false;
    bool m_barrageOn = true;
    QStringList m_danmuMessages;
    QString m_chatUrl;
    InteractionWidget *m_interactionWidget = nullptr;
    mutable QPointer<QWidget> m_cameraWidget;
};
