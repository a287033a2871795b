/*
 * Takes the smaller of two levels unless one is 0, when the other counts: 0 and 3 give 3.
 */
#include "networkquality.h"

#include <QtGlobal>

int NetworkQuality::combined(int tx, int rx)
{
    if (tx == 0 || rx == 0)
        return qMax(tx, rx);
    return qMin(tx, rx);
}
