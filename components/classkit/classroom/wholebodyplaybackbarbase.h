#pragma once

#include "classkit_export.h"

#include "playbacktoolbarbase.h"
#include "ui_wholebodyscreenplaybacktoolbarwidget.h"

#include <QVariantMap>

// The whole-body recorded lesson's toolbar (the client's and the frame's): the
// shared strip on its form, with the barrage switch and the barrage's settings
// button. It tells its window what changed through one signal carrying a
// command, a heap map with one entry that the receiver owns and deletes:
//   "PlayStatus": "Pause", "Continue" or "Play" (a click of the play button),
//   "danmu": "open" or "close" (the barrage switch),
//   "messageType": 1 or 0 (the barrage's kind, by the switch),
//   "type": "pushButtonFullScreen_clicked" (the bars are to go).
// The switch's state is kept per user ("playbackBarrageState"); anything but
// "close" counts as open. GUI thread only.
class CLASSKIT_EXPORT WholeBodyPlaybackBarBase : public PlaybackToolBarBase,
                                                 public Ui::WholeBodyScreenPlaybackToolbarWidget
{
    Q_OBJECT
public:
    // The commands' keys and values.
    static const char kPlayStatusKey[];
    static const char kPauseValue[];
    static const char kContinueValue[];
    static const char kPlayValue[];
    static const char kBarrageKey[];
    static const char kOpenValue[];
    static const char kCloseValue[];
    static const char kMessageTypeKey[];
    static const char kTypeKey[];
    static const char kBarsHiddenValue[];
    // The per-user setting of the barrage switch.
    static const char kBarrageStateSetting[];

    ~WholeBodyPlaybackBarBase() override;

    // Whether the barrage switch is on.
    bool barrageOn() const;
    // The barrage's kind by the switch (1 on, 0 off); nothing is stored. No
    // button of the form reaches it.
    void on_pushButtonLectureBarrage_clicked();

signals:
    void wholeBodyVideoToolbarWidgetChanged(QVariantMap *command);

public slots:
    // The switch was clicked: its checked state decides (check is not read).
    void on_pushButtonBarrage_clicked(bool check);

protected:
    WholeBodyPlaybackBarBase(PlaybackWindowCore *window, const Options &options);

    void playStatusChanged(int previous) override;
    void requestBarsHidden() override;

private:
    // One command; with no receiver connected it is freed here.
    void emitCommand(const char *key, const QVariant &value);
    void showBarrageAs(bool open);
};
