// The live three-split windows' link-mic side as the class's controllers
// address it: layout 4 keeps the link-mic cells in the panel and, while a game
// runs (where the window has games), in the game cells over the courseware;
// layout 5 in the video layout's tiles.
#include "threesplitliveclassroom.h"

#include "appproperties.h"
#include "classmanager.h"
#include "httputil.h"
#include "interactionwidget.h"
#include "peopletype.h"
#include "videointeractionlayout.h"

namespace {

quintptr nativeWindowOf(QWidget *widget)
{
    return widget ? static_cast<quintptr>(widget->winId()) : 0;
}

} // namespace

bool ThreeSplitLiveClassroom::isPanelLayout()
{
    return ClassManager::getInstance()->getLiveMode() == LiveModeThreeSplitStrip;
}

bool ThreeSplitLiveClassroom::isTileLayout()
{
    return ClassManager::getInstance()->getLiveMode() == LiveModeThreeSplitInteraction;
}

QString ThreeSplitLiveClassroom::userInfoQuery(const QString &uid)
{
    return HttpUtil::appendQuery(AppProperties::userInfoUrl.get(),
                                 {{QStringLiteral("uIds"), uid},
                                  {QStringLiteral("live_room_id"), AppProperties::liveRoomId.get()}});
}

void ThreeSplitLiveClassroom::loadClassChat(const QString &url)
{
    // Layout 5 loads its chat page with the window.
    if (!isPanelLayout())
        return;
    traceOperation("loadChatUrl");
    loadChatUrl(url);
}

quintptr ThreeSplitLiveClassroom::addOwnCell(const QString &key)
{
    if (isPanelLayout()) {
        traceOperation("InteractionWidget::addWidget");
        m_interactionWidget->addWidget(PeopleTypeSelf, key, QStringLiteral("我"), AppProperties::avatar.get());
        return nativeWindowOf(m_interactionWidget->getCurrentWidget(key));
    }
    if (!isTileLayout() || !m_videoInteractionLayout)
        return 0;
    traceOperation("VideoInteractionLayout::addItem");
    m_videoInteractionLayout->addItem(key, userInfoQuery(key), QStringLiteral("自己"), true, true);
    // The tile's own render surface, so the camera never goes to window 0.
    return nativeWindowOf(m_videoInteractionLayout->getCurrentWidget(key));
}

void ThreeSplitLiveClassroom::addOtherCell(const QString &uid, const QString &name, const QString &avatar)
{
    if (isPanelLayout()) {
        traceOperation("InteractionWidget::addWidget");
        m_interactionWidget->addWidget(PeopleTypeOther, uid, name, avatar);
    } else if (isTileLayout() && m_videoInteractionLayout) {
        traceOperation("VideoInteractionLayout::addItem");
        m_videoInteractionLayout->addItem(uid, userInfoQuery(uid), QString(), true, false);
    }
}

void ThreeSplitLiveClassroom::addRoomUserCell(const QString &uid)
{
    // Layout 5's tiles come from the link-mic commands only.
    if (isPanelLayout())
        addOtherCell(uid, QString(), QString());
}

void ThreeSplitLiveClassroom::removeCell(const QString &uid)
{
    if (isPanelLayout()) {
        traceOperation("InteractionWidget::removeWidget");
        m_interactionWidget->removeWidget(uid);
    } else if (isTileLayout() && m_videoInteractionLayout) {
        traceOperation("VideoInteractionLayout::removeItem");
        m_videoInteractionLayout->removeItem(uid);
    }
}

void ThreeSplitLiveClassroom::removeAllCells()
{
    // Game cells, where the window has them, stay.
    if (isPanelLayout()) {
        traceOperation("InteractionWidget::clear");
        m_interactionWidget->clear();
    } else if (isTileLayout()) {
        traceOperation("VideoInteractionLayout::removeAll");
        m_videoInteractionLayout->removeAll();
    }
}

QWidget *ThreeSplitLiveClassroom::linkCell(const QString &uid, bool gameCellWhileGaming) const
{
    if (!isPanelLayout() && !isTileLayout())
        return nullptr;
    if (gameCellWhileGaming && isGaming())
        return gameCellOf(uid);
    if (isPanelLayout())
        return m_interactionWidget->getCurrentWidget(uid);
    return m_videoInteractionLayout ? m_videoInteractionLayout->getCurrentWidget(uid) : nullptr;
}

QWidget *ThreeSplitLiveClassroom::remoteVideoCell(const QString &uid) const
{
    // Layout 5 shows the other students in its tiles, games or not.
    return linkCell(uid, !isTileLayout());
}

quintptr ThreeSplitLiveClassroom::panelCellWindow(const QString &uid) const
{
    return isPanelLayout() ? nativeWindowOf(m_interactionWidget->getCurrentWidget(uid)) : 0;
}

bool ThreeSplitLiveClassroom::gameHoldsLinkCells() const
{
    return isPanelLayout() && isGaming();
}

QString ThreeSplitLiveClassroom::ownLinkKey(const QString &studentKey, const QString &streamKey) const
{
    // Layout 4 keys the own cell of a multi-user link by the student's stream.
    return isPanelLayout() && !streamKey.isEmpty() ? streamKey : studentKey;
}

quintptr ThreeSplitLiveClassroom::openOwnLink(SpeakMode mode, const QString &key)
{
    if (mode == SpeakModeMultiple) {
        showHandUpPopup(false);
        showHangUpPopup(true);
        return addOwnCell(key);
    }
    if (isTileLayout()) {
        showHangUpPopup(true);
        return addOwnCell(key);
    }
    const quintptr renderWindow = addOwnCell(key);
    showHangUpPopup(true);
    return renderWindow;
}

void ThreeSplitLiveClassroom::moveToTeacher(TeacherType type)
{
    if (type == TeacherTypeAssistant) {
        traceOperation("InteractionWidget::clear");
        m_interactionWidget->clear();
    }
    traceOperation("switchChannel");
    switchChannel(type);
}

bool ThreeSplitLiveClassroom::counselorEndsClass() const
{
    return isPanelLayout();
}
