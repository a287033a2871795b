/*
 * Sets up a fixed 30 by 30 icon button whose style sheet finds it by object name, so renaming the
 * object loses its images.
 */
#include "questionorderbtn.h"

QuestionOrderBtn::QuestionOrderBtn(QWidget *parent) : QPushButton(parent)
{
    setObjectName(QStringLiteral("QuestionOrderBtn"));
    setFixedSize(30, 30);
    setCursor(Qt::PointingHandCursor);
    // A click leaves the keyboard focus where it was.
    setFocusPolicy(Qt::NoFocus);
    setToolTip(QStringLiteral("问题反馈"));
    setStyleSheet(QStringLiteral(
        "QPushButton#QuestionOrderBtn{border-image:url(:/vureZiruroDedozoz/Resources/images/questionOrder_normal.png);}"
        "QPushButton#QuestionOrderBtn:hover{border-image:url(:/vureZiruroDedozoz/Resources/images/questionOrder_hover.png);}"));
}

QuestionOrderBtn::~QuestionOrderBtn() = default;
