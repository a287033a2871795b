#pragma once

#include "atrion_export.h"

#include "atrion/recordedcalls.h"
#include "classroomwindow.h"

#include <memory>

class ClassroomIntents;

namespace atrion {

// What the frame's two live classroom forms share until they are built out:
// every operation the class's controllers address (the kit's ClassroomWindow)
// is recorded with its arguments; pop-ups, cards and cells are not shown, so
// none waits for the student. Leaving closes the class through the intents and
// leaves the room. GUI thread only.
class ATRION_EXPORT StandInClassroom : public ClassroomWindow, public RecordedCalls
{
public:
    StandInClassroom();
    ~StandInClassroom() override;

    ClassroomIntents *intents() const override { return m_intents.get(); }
    quintptr addOwnCell(const QString &key) override;
    void addOtherCell(const QString &uid, const QString &name, const QString &avatar) override;
    void removeCell(const QString &uid) override;
    void removeAllCells() override;
    QWidget *linkCell(const QString &uid, bool gameCellWhileGaming) const override;
    quintptr panelCellWindow(const QString &uid) const override;
    ClassroomPopups *popups() const override { return nullptr; }
    void showInvitation(SpeakMode mode, int videoType, int seconds) override;
    void hideInvitation() override;
    void showHandUpPopup(bool shown) override;
    void showHangUpPopup(bool shown) override;
    quintptr openOwnLink(SpeakMode mode, const QString &key) override;
    void showChoiceCard(QStringList &options, QStringList &answers, ChoiceMode mode) override;
    void showChoicePlusCard(QStringList &options, QStringList &answers) override;
    void showJudgeCard(QStringList &answers) override;
    void showStopAnswer() override;
    void showPraise() override;
    bool showRedEnvelope(int seconds) override;
    void showRedEnvelopeRain(int seconds) override;
    void showNetworkQuality(int tx, int rx, bool poor) override;
    void showCpuOccupy(int percent) override;
    void paintVideoAreas() override;
    void leaveLive() override;

private:
    std::unique_ptr<ClassroomIntents> m_intents;
};

} // namespace atrion
