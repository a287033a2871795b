#pragma once

#include "classkit_export.h"

#include <QtGlobal>

class MarkSlider;

// Puts a recorded lesson's marks on its window's progress slider when the
// video has loaded: the teacher's and student's marks (only for a lesson
// opened with marks), then the question cards and the red envelopes not yet
// received, whose ids become the envelopes a replay may still open. A failed
// request only logs; the lesson plays without those marks.
//
// The engine reports the length at every start of playing (also after a
// pause), so one opened lesson loads once: later loads do nothing until
// reset() (a new opening or the close). A load replaces what the slider and
// the open-envelope list held, so nothing is ever there twice. GUI thread
// only; the requests are synchronous.
class CLASSKIT_EXPORT PlaybackMarkLoader
{
public:
    struct Options
    {
        // The question cards and red envelopes of the mark list.
        bool markList = true;
        // The mark list is asked for and left unused: no cards, no envelopes,
        // and the open-envelope list stays as it is.
        bool markListUnused = false;
    };

    PlaybackMarkLoader() = default;
    explicit PlaybackMarkLoader(const Options &options) : m_options(options) {}

    // For a video lengthMs long on a slider width pixels wide; nothing while
    // the length is not above 0 (no place could be given), and nothing again
    // once loaded. withMarks: the lesson was opened with marks.
    void load(MarkSlider *slider, qint64 lessonId, qint64 lengthMs, int width, bool withMarks);
    bool loaded() const { return m_loaded; }
    // The next load reads the lesson again.
    void reset() { m_loaded = false; }

private:
    Options m_options;
    bool m_loaded = false;
};
