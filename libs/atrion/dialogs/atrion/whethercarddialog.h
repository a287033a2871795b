#pragma once

#include "atrion_export.h"

// Quizpanel's header of the same name: not this folder's.
#include <whethercarddialog.h>

namespace atrion {

// The frame's WhetherCardDialog: Quizpanel's card on the frame's answer road (the
// duration from the controller's question clock, the coins on the card's own
// "acquireCoin", no verdict announced). GUI thread only.
class ATRION_EXPORT WhetherCardDialog : public ::WhetherCardDialog
{
    Q_OBJECT
public:
    explicit WhetherCardDialog(QWidget *parent = nullptr);
    ~WhetherCardDialog() override;
};

} // namespace atrion
