#pragma once

#include "atrion_export.h"

#include <QObject>
#include <QString>

class Controller;

// The relay of the frame's playback: the video engine's length, time, position
// and stream texts go to the playback window of the class's study type (three-split
// or whole-body playback), when that window exists; nothing otherwise.
// GUI thread only.
class ATRION_EXPORT VlcEventManager : public QObject
{
    Q_OBJECT
public:
    // The controller whose windows it feeds is its parent; without one nothing is passed on.
    explicit VlcEventManager(QObject *parent = nullptr);
    ~VlcEventManager() override;

public slots:
    void onLoadingVideoFinish(qint64 lengthMs);
    void onCurrentTime(qint64 timeMs);
    void onPositionChanged(float position);
    void onVlcSeiData(const QString &text);

private:
    Controller *controller() const;
};
