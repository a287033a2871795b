#pragma once

// What the whole-body tests add to the classroom fixture: boxes refused
// unless a test answers them, the toolbar's clock and the driver undone
// afterwards, and every toast recorded.

#include "classroomtestsupport.h"
#include "livebartestsupport.h"
#include "interactionlivemanager.h"
#include "studymanager.h"
#include "toast.h"
#include "wholebodytoolbarwidget.h"

#include <QSignalSpy>

class WholeBodyFixture : public ClassroomFixture
{
public:
    explicit WholeBodyFixture(const QSize &screen = QSize(1920, 1080)) : ClassroomFixture(screen)
    {
        boxes.setDefaultAnswer(0);
    }

    ~WholeBodyFixture()
    {
        WholeBodyToolbarWidget::setClockForTest({});
        InteractionLiveManager::freeSingleton();
        StudyManager::freeSingleton();
    }

    QSignalSpy toasts{Toast::notifier(), &Toast::toastShown};
};
