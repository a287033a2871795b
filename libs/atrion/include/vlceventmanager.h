#pragma once

#include "atrion_export.h"

#include <QObject>
#include <QString>

class Controller;

// The relay of the frame's playback: each signal of the video engine goes to
// the playback window of the study type the controller's class state holds at
// that moment (1 the whole-body playback, the frame's three-split type the
// three-split one), unchanged, when the controller holds that window; any
// other study type or a missing window drops it. The stream's SEI texts go to
// the three-split window only, which reads them itself. The engine emits on
// the player's thread; the relay lives on the GUI thread, so the controller's
// automatic connections bring each signal queued, in order. No state of its own.
class ATRION_EXPORT VlcEventManager : public QObject
{
    Q_OBJECT
public:
    // The controller whose windows it feeds is its parent; without one nothing is passed on.
    explicit VlcEventManager(QObject *parent = nullptr);
    ~VlcEventManager() override;

public slots:
    // Logged first, whatever happens to it.
    void onLoadingVideoFinish(qint64 total);
    void onCurrentTime(qint64 ms);
    void onPositionChanged(float position);
    void onVlcSeiData(const QString &text);

private:
    Controller *controller() const;
};
