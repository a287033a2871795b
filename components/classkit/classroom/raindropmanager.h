#pragma once

#include "classkit_export.h"

#include <QObject>

#include <functional>

class RaindropLabel;

// A plain spawner of single envelopes: once a second a new one, a window of
// its own, falls at x 200 from the top to the screen's height over ten
// seconds. The rain overlay does not use it; it spawns until destroyed.
class CLASSKIT_EXPORT RaindropManager : public QObject
{
    Q_OBJECT
public:
    explicit RaindropManager(QObject *parent = nullptr);
    ~RaindropManager() override;

    void start();

    static constexpr int kSpawnMs = 1000;
    static constexpr int kFallMs = 10000;
    static constexpr int kX = 200;

protected:
    // Another program's envelopes: each made without a parent by makeDrop.
    RaindropManager(QObject *parent, std::function<RaindropLabel *()> makeDrop);

    void timerEvent(QTimerEvent *event) override;

private:
    std::function<RaindropLabel *()> m_makeDrop;
};
