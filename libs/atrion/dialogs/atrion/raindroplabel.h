#pragma once

#include "atrion_export.h"

// The kit's header of the same name: not this folder's.
#include <raindroplabel.h>

namespace atrion {

// One falling drop of the frame's red-packet rain: the kit's drop (500 x 400,
// its slide and its own end) showing the red-packet picture. GUI thread only.
class ATRION_EXPORT RaindropLabel : public ::RaindropLabel
{
    Q_OBJECT
public:
    explicit RaindropLabel(QWidget *parent = nullptr);
    ~RaindropLabel() override;
};

} // namespace atrion
