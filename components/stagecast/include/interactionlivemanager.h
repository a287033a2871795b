#pragma once

#include "stagecast_export.h"

#include "classmodes.h"
#include "threesplitscreenwidget.h"
#include "wholebodyscreenwidget.h"

#include <QObject>
#include <QPointer>
#include <QString>

// Driver of the live class: owns the classroom windows, creating each once
// and hiding and showing it again for every class. GUI thread only.
class STAGECAST_EXPORT InteractionLiveManager : public QObject
{
    Q_OBJECT
public:
    static InteractionLiveManager *getInstance();
    static void freeSingleton();

    // Null until the first three-split class opened it.
    ThreeSplitScreenWidget *getThreeSplitScreenWidget() const { return m_threeSplitScreenWidget; }

    // Opens the three-split classroom once per class; a second call before
    // the close does nothing.
    void showThreeSplitWidget(const QString &chatUrl, LiveMode liveMode,
                              QString lecturerCoursewareUrl,
                              const QString &counselorCoursewareUrl);
    void hideThreeSplitWidget();
    void showMainWidget();

    // Makes a visible classroom leave the class through its own leave road.
    void logout();

    // Opens the pre-class device check and prepares the real-time engine of
    // the class's vendor; does nothing while a check is under way.
    void showDeviceDetectionWidget();
    bool isDeviceDetectionUnderWay() const { return m_deviceDetectionUnderWay; }
    // The three-split window's camera placeholder (1 primary, 2 middle
    // school); nothing before that window exists.
    void changeCameraBackground(int kind);

    // Classroom operations of the chat page's commands (their bodies live in
    // interactionlivemanager_classroom.cpp).
    // Null until a whole-body class opened it.
    WholeBodyScreenWidget *getWholeBodyScreenWidget() const { return m_wholeBodyScreenWidget; }
    void showWholeBodyScreenWidget();
    void hideWholeBodyScreenWidget();
    void showSettingDialog();
    // Brings the main window to the front and opens the question of PROBLEM_START.
    void startAnswerProblem(const QString &problemJson);
    void endAnswerProblem();
    QString currentProblem() const { return m_currentProblem; }
    // The live window of the LiveMode shows its red envelope with the count.
    void showRedEnvelopeWidget(int count, const QString &text);
    void hideRedEnvelopeWidget();
    bool isRedEnvelopeShown() const { return m_redEnvelopeShown; }
    // Set when a red-envelope draw won coins.
    bool getIsHaveRedEnvelope() const { return m_isHaveRedEnvelope; }
    void setIsHaveRedEnvelope(bool have) { m_isHaveRedEnvelope = have; }

signals:
    void sigLogout();
    void sigDeviceDetectionShown();
    void sigSettingDialogShown();
    void sigAnswerProblemStarted(const QString &problemJson);
    void sigAnswerProblemEnded();
    void sigRedEnvelopeShown(QWidget *window, int count, const QString &text);
    void sigRedEnvelopeHidden();

private:
    QPointer<WholeBodyScreenWidget> m_wholeBodyScreenWidget;
    QString m_currentProblem;
    bool m_redEnvelopeShown = false;
    bool m_isHaveRedEnvelope = false;
    explicit InteractionLiveManager(QObject *parent = nullptr);
    ~InteractionLiveManager() override;

    // A child of the main window, which may be destroyed first.
    QPointer<ThreeSplitScreenWidget> m_threeSplitScreenWidget;
    bool m_threeSplitOpen = false;
    bool m_deviceDetectionUnderWay = false;

    static InteractionLiveManager *s_instance;
};
