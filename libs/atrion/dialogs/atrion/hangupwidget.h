#pragma once

#include "atrion_export.h"

// Quizpanel's header of the same name: not this folder's.
#include <hangupwidget.h>

#include <QString>

namespace atrion {

// The frame's on-the-microphone pop-up: Quizpanel's form, which hangs up by
// itself. Once the student confirms "确定要挂断吗？", the hang-up is marked as
// the student's own, the frame's hang-up text goes to the teacher (the
// student back to the audience), "communication" clears, the own link cell
// (keyed by "tmid") leaves the window of the class's layout, the pop-up hides
// and "您已挂断连麦" shows. It emits nothing. GUI thread only.
class ATRION_EXPORT HangUpWidget : public ::HangUpWidget
{
    Q_OBJECT
public:
    explicit HangUpWidget(QWidget *parent = nullptr);
    ~HangUpWidget() override;

protected:
    void hangUpPressed() override;

private:
    // Layout 6 the whole-body window's cell, 4 the three-split window's
    // column and panel cell, 5 its video layout's tile; else none.
    static void removeOwnCell(const QString &key);
};

} // namespace atrion
