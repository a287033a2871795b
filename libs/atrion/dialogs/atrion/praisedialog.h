#pragma once

#include "atrion_export.h"

// The kit's header of the same name: not this folder's.
#include <praisedialog.h>

namespace atrion {

// The frame's praise: the kit's (the animation, the countdown hiding it at the
// sixth tick, a fresh cycle at every showing) whose sound, "praise.mp3", is
// heard through the class's audience engine (through the sound player where
// the class has none). GUI thread only.
class ATRION_EXPORT PraiseDialog : public ::PraiseDialog
{
    Q_OBJECT
public:
    explicit PraiseDialog(QWidget *parent = nullptr);
    ~PraiseDialog() override;

    static constexpr const char *kEngineSound = "resources/musics/praise.mp3";

protected:
    void playSound() override;
};

} // namespace atrion
