/*
 * Builds the style sheets that the answer dialogs give their round buttons, and decides which
 * stage counts as junior. Callers test the stage with isJunior, then apply an option sheet to the
 * answer buttons and a submit sheet to the submit button.
 */
#include "answerstyles.h"

namespace AnswerStyles {

bool isJunior(const QString &stage)
{
    // The comparison is exact and case-sensitive: "Junior" or an empty stage keeps the blue look.
    return stage == QLatin1String("junior");
}

QString optionStyle()
{
    // Eight-digit colours put alpha first: #250099ff is #0099ff at 0x25 of 0xff, roughly 15
    // percent opaque.
    return QStringLiteral(
        "QPushButton{border:2px solid #0099FF;border-radius:25px;color:#0082f5;}"
        "QPushButton:hover{background-color:#250099ff;border:2px solid #0082f5;color:#0099FF;}"
        "QPushButton:checked{background-color:#0082f5;border:2px solid #0082f5;color:#ffffff;}");
}

QString juniorOptionStyle()
{
    return QStringLiteral(
        "QPushButton{border:2px solid #45b233;border-radius:25px;color:#45b233;}"
        "QPushButton:hover{background-color:#250099ff;border:2px solid #dd45b233;color:#45b233;}"
        "QPushButton:checked{background-color:#45b233;border:2px solid #45b233;color:#ffffff;}");
}

QString submitStyle()
{
    return QStringLiteral(
        "QPushButton{border:none;background-color:#dd0099FF;color:#ffffff;border-radius:25px;}"
        "QPushButton:hover{background-color:#0099FF;}"
        "QPushButton:pressed{background-color:#ee0099FF;}");
}

QString juniorSubmitStyle()
{
    return QStringLiteral(
        "QPushButton{border:none;background-color:#45b233;color:#ffffff;border-radius:25px;}"
        "QPushButton:hover{background-color:#dd45b233;}"
        "QPushButton:pressed{background-color:#ee45b233;}");
}

} // namespace AnswerStyles
