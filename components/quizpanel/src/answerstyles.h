#pragma once

// The looks of the answer dialogs' round buttons: blue by default, green for
// the junior stage.

#include <QString>

namespace AnswerStyles {

bool isJunior(const QString &stage);

QString optionStyle();        // round, blue ring, filled when checked
QString juniorOptionStyle();  // the same in green
QString submitStyle();        // filled blue
QString juniorSubmitStyle();  // filled green

} // namespace AnswerStyles
