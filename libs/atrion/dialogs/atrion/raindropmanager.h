#pragma once

#include "atrion_export.h"

// The kit's header of the same name: not this folder's.
#include <raindropmanager.h>

namespace atrion {

// The kit's spawner of single drops, letting the frame's red-packet drops
// fall. The frame exports it and makes none. GUI thread only.
class ATRION_EXPORT RaindropManager : public ::RaindropManager
{
    Q_OBJECT
public:
    explicit RaindropManager(QObject *parent = nullptr);
    ~RaindropManager() override;
};

} // namespace atrion
