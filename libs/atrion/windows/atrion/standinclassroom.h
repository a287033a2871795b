#pragma once

#include "atrion_export.h"

#include "atrion/recordedcalls.h"
#include "classmodes.h"
#include "classroomwindow.h"

#include <QMap>
#include <QPointer>
#include <QStringList>

#include <memory>

class ClassroomIntents;
class QBoxLayout;
class QLabel;
class QPushButton;

namespace atrion {

// What the frame's two live classroom forms share until they are built out:
// every operation the class's controllers address (the kit's ClassroomWindow)
// is recorded with its arguments; the link-mic cells are native widgets in a
// row (the engines draw into them), added and removed in the order of the
// class's layout; cards, praise and envelopes are recorded, not shown, so none
// waits for the student (a line of the window names the last one). A single invitation offers an accept button and the
// student on the microphone a hang-up button, each sending the frame's command
// through the wrapper. Leaving closes the class through the intents and leaves
// the room. GUI thread only.
class ATRION_EXPORT StandInClassroom : public ClassroomWindow, public RecordedCalls
{
public:
    StandInClassroom();
    ~StandInClassroom() override;

    ClassroomIntents *intents() const override { return m_intents.get(); }
    void showLinkMicPrize(const QString &message) override;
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
    void moveToTeacher(TeacherType type) override;
    void endGames() override;
    void leaveLive() override;

    // The keys of the link-mic cells, in the row's order.
    QStringList cellKeys() const;

protected:
    // The layout the cells and the own link follow (4 and 5 three-split, 6 whole-body).
    virtual LiveMode cellLayout() const = 0;
    // Where the window keeps the cells' row and the link-mic buttons; set once.
    void setCellArea(QWidget *area, QBoxLayout *row);

private:
    QWidget *makeCell(const QString &key, const QString &name);
    // Records the call and names it on the window's line of what it would show.
    void recordShown(const QString &call);

    std::unique_ptr<ClassroomIntents> m_intents;
    QWidget *m_cellArea = nullptr;
    QBoxLayout *m_cellRow = nullptr;
    QMap<QString, QPointer<QWidget>> m_cells;
    QStringList m_cellOrder;
    QLabel *m_shownLine = nullptr;
    QPushButton *m_acceptButton = nullptr;
    QPushButton *m_hangUpButton = nullptr;
};

} // namespace atrion
