#pragma once

#include "atrion_export.h"

// The shared class's header of the same name, by the include path: a quoted
// name would find this file itself.
#include <usernamewidget.h>

namespace atrion {

// The frame's name label of a link-mic cell: Quizpanel's, except that a long
// name is elided at the right to the width of eight "我" at 20 px. GUI thread
// only.
class ATRION_EXPORT UsernameWidget : public ::UsernameWidget
{
    Q_OBJECT
public:
    explicit UsernameWidget(QWidget *parent = nullptr);
    ~UsernameWidget() override;
};

} // namespace atrion
