#pragma once

#include "atrion_export.h"

// The shared class's header of the same name, by the include path: a quoted
// name would find this file itself.
#include <videolinkwheatwidget.h>

namespace atrion {

// The frame's link-mic video cell: Quizpanel's form, head photo and microphone
// mark, as a frameless child of its classroom window with a native window of
// its own, which the engines render the user's video into. GUI thread only.
class ATRION_EXPORT VideoLinkWheatWidget : public ::VideoLinkWheatWidget
{
    Q_OBJECT
public:
    explicit VideoLinkWheatWidget(QWidget *parent = nullptr);
    ~VideoLinkWheatWidget() override;
};

} // namespace atrion
