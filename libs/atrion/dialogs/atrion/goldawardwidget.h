#pragma once

#include "atrion_export.h"

// Quizpanel's header of the same name: not this folder's.
#include <goldawardwidget.h>

namespace atrion {

// The frame's coin award: Quizpanel's (texts, layout, animation, countdown and
// close button) whose right-answer sound, "answerCorrect.mp3", is heard
// through the class's audience engine (through the sound player where the
// class has none); the other kinds sound as Quizpanel's. GUI thread only.
class ATRION_EXPORT GoldAwardWidget : public ::GoldAwardWidget
{
    Q_OBJECT
public:
    explicit GoldAwardWidget(QWidget *parent = nullptr, ::GoldAwardWidget::Type type = SignIn, int coins = 10);
    ~GoldAwardWidget() override;

    static constexpr const char *kRightAnswerSound = "resources/musics/answerCorrect.mp3";
};

} // namespace atrion
