#pragma once

// The continuous-login credit notice after a sign-in: the start report goes
// to the credit service on every sign-in, and the notice shows when the
// service says so and the student is a junior-school one.

class CreditDialogUi;
class QWidget;

class CreditTip
{
public:
    // Waits for both credit-service calls; returns the notice shown over
    // parent, null when none is shown.
    static CreditDialogUi *run(QWidget *parent);
};
