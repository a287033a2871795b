#pragma once

#include "stagecast_export.h"

#include <QWidget>

// The red-envelope rain over a classroom window: waves of envelopes for the
// given seconds; it deletes itself when closed. GUI thread only.
class STAGECAST_EXPORT RedEnvelopeRainWidget : public QWidget
{
    Q_OBJECT
public:
    explicit RedEnvelopeRainWidget(QWidget *parent = nullptr, int seconds = 10);
    ~RedEnvelopeRainWidget() override;

    // One wave of envelopes; the constructor starts the first.
    void start();
    int seconds() const { return m_seconds; }

private:
    int m_seconds = 10;
};
