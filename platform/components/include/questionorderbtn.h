#pragma once

#include "components_export.h"

#include <QPushButton>

// The title-bar button that opens the question-order (feedback) page; the
// window that holds it handles its clicks.
class COMPONENTS_EXPORT QuestionOrderBtn : public QPushButton
{
    Q_OBJECT
public:
    explicit QuestionOrderBtn(QWidget *parent = nullptr);
    ~QuestionOrderBtn() override;
};
