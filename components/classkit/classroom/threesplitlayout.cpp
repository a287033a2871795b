/*
 * Turns a screen size into the regions of the three-split classroom: the ratio picks the
 * courseware width, and the teacher, chat and link cell sizes follow from it. Fractions are
 * dropped to whole pixels.
 */
#include "threesplitlayout.h"

ThreeSplitLayout ThreeSplitLayout::forScreen(const QSize &screen, NarrowChat narrowChat)
{
    const int w = screen.width();
    const int h = screen.height();
    ThreeSplitLayout layout;
    const float ratio = h > 0 ? float(w / (h * 1.0)) : 0.0f;
    int pptW = 0;
    int pptH = 0;
    int teacherW = 0;
    int chatW = 0;
    if (double(ratio) < 1.7) {
        layout.ratio = Ratio::Narrow;
        pptW = int(w / 4.0 * 3.0);
        pptH = int(pptW / 4.0 * 3.0);
        teacherW = w - pptW;
        chatW = w - pptW;
    } else if (double(ratio) > 1.79) {
        // The teacher column is a third of the courseware, not the remainder: 2560 x 1080 gives
        // 1440 and 480, leaving 640 pixels free.
        layout.ratio = Ratio::Wide;
        pptW = int(h / 3.0 * 4.0);
        pptH = h;
        teacherW = int(pptW / 3.0);
        chatW = teacherW;
    } else {
        // For 1920 x 1080 (1.78) this gives a 1440 wide courseware, a 480 x 360 teacher and a 720
        // high chat.
        layout.ratio = Ratio::Standard;
        pptW = int(h / 3.0 * 4.0);
        pptH = h;
        teacherW = w - pptW;
        chatW = w - pptW;
    }
    const int teacherH = int(teacherW / 4.0 * 3.0);
    layout.courseware = QRect(0, 0, pptW, pptH);
    layout.teacher = QRect(pptW, 0, teacherW, teacherH);
    const int chatBottom = layout.ratio == Ratio::Narrow && narrowChat == NarrowChat::ToCoursewareBottom ? pptH : h;
    layout.chat = QRect(pptW, teacherH, chatW, chatBottom - teacherH);
    const int linkH = int((h - 400) / 4.0);
    layout.linkCell = QSize(int(linkH / 3.0 * 4.0), linkH);
    return layout;
}
