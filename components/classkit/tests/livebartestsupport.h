#pragma once

// The change maps a whole-body live bar emitted, copied; the maps themselves
// are deleted as the window would.

#include "wholebodylivebarbase.h"

#include <QList>
#include <QMap>
#include <QObject>
#include <QVariant>

class ChangeRecorder : public QObject
{
public:
    explicit ChangeRecorder(WholeBodyLiveBarBase *bar)
    {
        connect(bar, &WholeBodyLiveBarBase::wholeBodyVideoToolbarWidgetChanged, this,
                [this](QMap<QString, QVariant> *change) {
                    maps.append(*change);
                    delete change;
                });
    }
    QList<QMap<QString, QVariant>> maps;
};
