#pragma once

#include "atrion_export.h"

// Quizpanel's header of the same name: not this folder's.
#include <canclehandsupwidget.h>

namespace atrion {

// The frame's raised-hand pop-up: Quizpanel's (its form, the confirmation,
// the toast) whose withdrawal clears "waitCommunication" and sends the cancel
// command in the frame's profile. GUI thread only.
class ATRION_EXPORT CancleHandsUpWidget : public ::CancleHandsUpWidget
{
    Q_OBJECT
public:
    explicit CancleHandsUpWidget(QWidget *parent = nullptr);
    ~CancleHandsUpWidget() override;

protected:
    void withdrawHand() override;
};

} // namespace atrion
