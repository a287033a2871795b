#include "atrion/videolinkwheatwidget.h"

namespace atrion {

VideoLinkWheatWidget::VideoLinkWheatWidget(QWidget *parent) : ::VideoLinkWheatWidget(parent)
{
    // A child of its window: it shows and hides with the classroom and stands
    // in its coordinates; the engines still get a window of its own.
    setWindowFlags(Qt::FramelessWindowHint);
    setAttribute(Qt::WA_NativeWindow);
}

VideoLinkWheatWidget::~VideoLinkWheatWidget() = default;

} // namespace atrion
