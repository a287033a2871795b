#pragma once

#include "classkit_export.h"

#include <QLabel>

class QPoint;

// One falling red envelope of the rain: 500 x 400, the envelope image scaled
// into it. It moves from its start to its end point once and then frees
// itself, so a rain's envelopes never pile up.
class CLASSKIT_EXPORT RaindropLabel : public QLabel
{
    Q_OBJECT
public:
    explicit RaindropLabel(QWidget *parent = nullptr);
    ~RaindropLabel() override;

    // A linear move of the label's position over durationMs; shows the label,
    // and deletes it (later) when the move ends.
    void start(QPoint &from, QPoint &to, int durationMs);

    static constexpr int kWidth = 500;
    static constexpr int kHeight = 400;
};
