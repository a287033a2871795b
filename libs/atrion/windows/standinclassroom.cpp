/*
 * Keeps a row of native link-mic cells, keyed by user id, and records the calls a classroom
 * receives as text lines. setCellArea() comes first: until then no cell can be made, and the label
 * and buttons stay null, which the other methods check for. Opening a link adds the student's cell
 * and moves the interaction manager's status through the two pop-up methods, while the buttons
 * send the student's answers through RtcManager. The derived window supplies the layout, the video
 * areas and the widget whose visibility decides whether envelopes show.
 */
#include "atrion/standinclassroom.h"

#include "classroomintents.h"
#include "interactionmanager.h"
#include "rtcmanager.h"
#include "signalcommand.h"
#include "studentprofile.h"

#include <QBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStringList>
#include <QVBoxLayout>
#include <QWidget>

namespace atrion {

namespace {

constexpr int kCellWidth = 160;
constexpr int kCellHeight = 120;

} // namespace

StandInClassroom::StandInClassroom() : m_intents(std::make_unique<ClassroomIntents>()) {}

// Defined here because the unique_ptr needs the complete ClassroomIntents to delete it. The cells
// are children of the cell area and go with it.
StandInClassroom::~StandInClassroom() = default;

// Call this once, before any cell is wanted. The label and both buttons are appended to the row,
// and cells are later inserted ahead of them.
void StandInClassroom::setCellArea(QWidget *area, QBoxLayout *row)
{
    m_cellArea = area;
    m_cellRow = row;
    m_shownLine = new QLabel(area);
    m_shownLine->setObjectName(QStringLiteral("labelShown"));
    row->addWidget(m_shownLine);
    // The frame's link-mic answers, until its pop-ups are built.
    m_acceptButton = new QPushButton(QStringLiteral("同意"), area);
    m_acceptButton->setObjectName(QStringLiteral("pushButtonAccept"));
    m_acceptButton->hide();
    // The button is its own context object, so the connection ends with it. It hides before the
    // acceptance is sent, so one invitation is not answered twice by a double click.
    QObject::connect(m_acceptButton, &QPushButton::clicked, m_acceptButton, [this] {
        m_acceptButton->hide();
        RtcManager::getInstance()->agreeInteraction(
            SignalCommand::acceptInvitation(StudentProfile::frame(), SignalCommand::Form::WithoutImIds));
    });
    m_hangUpButton = new QPushButton(QStringLiteral("挂断"), area);
    m_hangUpButton->setObjectName(QStringLiteral("pushButtonHangUp"));
    m_hangUpButton->hide();
    QObject::connect(m_hangUpButton, &QPushButton::clicked, m_hangUpButton, [] {
        // The student's own hang-up: the engine's change to audience ends the link here.
        RtcManager::getInstance()->hangUp(SignalCommand::hangUp(StudentProfile::frame()));
    });
    row->addWidget(m_acceptButton);
    row->addWidget(m_hangUpButton);
}

// Returns the cell already held under the key, leaving its tooltip as it was, or builds a new one.
// Null means that there is no cell area yet or that the key is empty.
QWidget *StandInClassroom::makeCell(const QString &key, const QString &name)
{
    if (QWidget *cell = m_cells.value(key))
        return cell;
    if (!m_cellArea || key.isEmpty())
        return nullptr;
    auto *cell = new QWidget(m_cellArea);
    cell->setObjectName(key);
    // The cell needs a native window of its own, since callers are given its handle.
    cell->setAttribute(Qt::WA_NativeWindow);
    cell->setAutoFillBackground(true);
    cell->setStyleSheet(QStringLiteral("background: #202830;"));
    cell->setFixedSize(kCellWidth, kCellHeight);
    cell->setToolTip(name);
    // The number of cells so far is the insert position: with two cells the third goes in at index
    // 2, after them and before the label and buttons. m_cellOrder must therefore stay in step with
    // the row.
    m_cellRow->insertWidget(m_cellOrder.size(), cell);
    cell->show();
    m_cells.insert(key, cell);
    m_cellOrder.append(key);
    return cell;
}

// The label keeps just the latest of these lines, each one replacing the last.
void StandInClassroom::recordShown(const QString &call)
{
    record(call);
    if (m_shownLine)
        m_shownLine->setText(call);
}

QStringList StandInClassroom::cellKeys() const
{
    return m_cellOrder;
}

void StandInClassroom::showLinkMicPrize(const QString &message)
{
    record(QStringLiteral("viewInteractMsg %1").arg(message));
}

quintptr StandInClassroom::addOwnCell(const QString &key)
{
    record(QStringLiteral("addOwnCell %1").arg(key));
    QWidget *cell = makeCell(key, QStringLiteral("我"));
    // Zero tells the caller that no cell could be made.
    return cell ? quintptr(cell->winId()) : 0;
}

void StandInClassroom::addOtherCell(const QString &uid, const QString &name, const QString &avatar)
{
    Q_UNUSED(avatar)
    record(QStringLiteral("addOtherCell %1 %2").arg(uid, name));
    makeCell(uid, name);
}

void StandInClassroom::removeCell(const QString &uid)
{
    record(QStringLiteral("removeCell %1").arg(uid));
    // An id without a cell yields a null pointer, and deleting that does nothing. The cell is
    // destroyed at once, so a window handle given out for it earlier is no longer valid.
    delete m_cells.take(uid).data();
    m_cellOrder.removeAll(uid);
}

void StandInClassroom::removeAllCells()
{
    record(QStringLiteral("removeAllCells"));
    // A cell already destroyed elsewhere reads as null through its QPointer, so it is not deleted
    // twice.
    for (const QPointer<QWidget> &cell : qAsConst(m_cells))
        delete cell.data();
    m_cells.clear();
    m_cellOrder.clear();
}

QWidget *StandInClassroom::linkCell(const QString &uid, bool gameCellWhileGaming) const
{
    Q_UNUSED(gameCellWhileGaming)
    return m_cells.value(uid);
}

quintptr StandInClassroom::panelCellWindow(const QString &uid) const
{
    // The layouts with a link-mic panel (4 and 6); layout 5's tiles are not asked by id.
    QWidget *cell = cellLayout() == LiveModeThreeSplitInteraction ? nullptr : m_cells.value(uid).data();
    return cell ? quintptr(cell->winId()) : 0;
}

void StandInClassroom::showInvitation(SpeakMode mode, int videoType, int seconds)
{
    record(QStringLiteral("showInteractiveInvitedDialog %1 %2 %3").arg(mode).arg(videoType).arg(seconds));
    // Just a single link offers the accept button; an invitation in another mode is recorded and
    // nothing more.
    if (m_acceptButton && mode == SpeakModeSingle)
        m_acceptButton->show();
}

void StandInClassroom::hideInvitation()
{
    record(QStringLiteral("hideInteractiveInvitedDialog"));
    if (m_acceptButton)
        m_acceptButton->hide();
}

void StandInClassroom::showHandUpPopup(bool shown)
{
    record(shown ? QStringLiteral("showCancleHandsUpWidget") : QStringLiteral("hideCancleHandsUpWidget"));
    if (InteractionManager *interaction = RtcManager::getInstance()->getInteractionManager()) {
        if (shown)
            interaction->setVideoInteractiveStatus(VideoInteractiveHandUp);
        else if (interaction->getVideoInteractiveStatus() == VideoInteractiveHandUp)
            interaction->setVideoInteractiveStatus(VideoInteractiveNone);
    }
}

// The counterpart of showHandUpPopup() for a running link: showing sets VideoInteractiveOnMic, and
// hiding resets that status alone, so a hand raised meanwhile survives. The hang-up button follows
// the shown state even when there is no interaction manager.
void StandInClassroom::showHangUpPopup(bool shown)
{
    record(shown ? QStringLiteral("showHangupWidget") : QStringLiteral("hideHangupWidget"));
    if (InteractionManager *interaction = RtcManager::getInstance()->getInteractionManager()) {
        if (shown)
            interaction->setVideoInteractiveStatus(VideoInteractiveOnMic);
        else if (interaction->getVideoInteractiveStatus() == VideoInteractiveOnMic)
            interaction->setVideoInteractiveStatus(VideoInteractiveNone);
    }
    if (m_hangUpButton)
        m_hangUpButton->setVisible(shown);
}

// Returns the native window of the student's own cell, or 0 when none could be made; the pop-ups
// and the status change either way. In a multiple link a raised hand goes from
// VideoInteractiveHandUp to VideoInteractiveNone and then to VideoInteractiveOnMic. A single link
// leaves the hand-up pop-up alone and sets VideoInteractiveOnMic directly.
quintptr StandInClassroom::openOwnLink(SpeakMode mode, const QString &key)
{
    record(QStringLiteral("openOwnLink %1 %2").arg(mode).arg(key));
    const LiveMode layout = cellLayout();
    // The frame's order: the whole-body layout shows its cell first; the
    // three-split layouts put the pop-ups first in a multi-user link, and
    // layout 5 also in a single one.
    if (mode == SpeakModeMultiple) {
        if (layout == LiveModeWholeBody) {
            const quintptr window = addOwnCell(key);
            showHandUpPopup(false);
            showHangUpPopup(true);
            return window;
        }
        showHandUpPopup(false);
        showHangUpPopup(true);
        return addOwnCell(key);
    }
    if (layout == LiveModeThreeSplitInteraction) {
        showHangUpPopup(true);
        return addOwnCell(key);
    }
    const quintptr window = addOwnCell(key);
    showHangUpPopup(true);
    return window;
}

void StandInClassroom::showChoiceCard(QStringList &options, QStringList &answers, ChoiceMode mode)
{
    recordShown(QStringLiteral("showChoiceDialog %1 %2 %3").arg(options.join(QLatin1Char(',')), answers.join(QLatin1Char(','))).arg(int(mode)));
}

void StandInClassroom::showChoicePlusCard(QStringList &options, QStringList &answers)
{
    // Both texts go in through one arg() call, so a "%2" inside an option is not taken for a
    // placeholder. Options A and B with answer A give "showChoiceDialogPlus A,B A".
    recordShown(QStringLiteral("showChoiceDialogPlus %1 %2").arg(options.join(QLatin1Char(',')), answers.join(QLatin1Char(','))));
}

void StandInClassroom::showJudgeCard(QStringList &answers)
{
    recordShown(QStringLiteral("showJudgeDialog %1").arg(answers.join(QLatin1Char(','))));
}

void StandInClassroom::showStopAnswer()
{
    recordShown(QStringLiteral("showStopAnswerDialog"));
}

void StandInClassroom::showPraise()
{
    recordShown(QStringLiteral("showPraiseWidget"));
}

// False means that the envelope was neither shown nor recorded.
bool StandInClassroom::showRedEnvelope(int seconds)
{
    // Envelopes only while the class shows.
    if (!classroomWidget()->isVisible())
        return false;
    record(QStringLiteral("showRedEnvelopeWidget %1").arg(seconds));
    return true;
}

void StandInClassroom::showRedEnvelopeRain(int seconds)
{
    if (!classroomWidget()->isVisible())
        return;
    record(QStringLiteral("showRedEnvelopeRainWidget %1").arg(seconds));
}

void StandInClassroom::showNetworkQuality(int tx, int rx, bool poor)
{
    record(QStringLiteral("setNetworkQuality %1 %2 %3").arg(tx).arg(rx).arg(poor));
}

void StandInClassroom::showCpuOccupy(int percent)
{
    record(QStringLiteral("setCpuOccupy %1").arg(percent));
}

void StandInClassroom::paintVideoAreas()
{
    record(QStringLiteral("paintVideoAreas"));
    for (QWidget *area : {teacherVideoArea(), coursewareVideoArea()}) {
        // An area may be null and is then skipped. Enabling updates again also makes Qt schedule a
        // repaint of an area whose updates were off.
        if (area)
            area->setUpdatesEnabled(true);
    }
}

void StandInClassroom::moveToTeacher(TeacherType type)
{
    record(QStringLiteral("switchChannel %1").arg(int(type)));
}

void StandInClassroom::endGames()
{
    record(QStringLiteral("endGames"));
}

void StandInClassroom::leaveLive()
{
    record(QStringLiteral("leaveLive"));
    // The class closes first (the leave request goes out), then the room is left.
    emit m_intents->leaving();
    RtcManager::getInstance()->leaveRoom();
}

} // namespace atrion
