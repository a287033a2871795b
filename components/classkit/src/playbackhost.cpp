/*
 * Provides a playback host that does nothing, so code without a real host can still call through a
 * valid pointer. Its actions have no effect and its queries answer 0.
 */
#include "playbackhost.h"

namespace {

class NoPlaybackHost final : public PlaybackHost
{
public:
    void hideProgressDlg() override {}
    void showMainWidget() override {}
    void hidePlaybackWindow(QWidget *) override {}
    void videoCannotPlay(QWidget *) override {}
    void takeScreenShot(int, QWidget *) override {}
    void beginReport(StudyType) override {}
    void endPlaybackProgress() override {}
    void endPlaybackProgressAt(quint64) override {}
    quint64 getLastDuration() const override { return 0; }
    // The value is dropped, so getLastDuration still answers 0 afterwards.
    void setLastDuration(quint64) override {}
    void appendSection(quint64, quint64) override {}
    qint64 lessonId() const override { return 0; }
    qint64 resumePositionMs() const override { return 0; }
    int rightAnswerCoins(const QDialog *) const override { return 0; }
};

} // namespace

PlaybackHost::~PlaybackHost() = default;

PlaybackHost *PlaybackHost::none()
{
    // One shared instance, created on first use and kept until the program ends; callers must not
    // delete it.
    static NoPlaybackHost host;
    return &host;
}
