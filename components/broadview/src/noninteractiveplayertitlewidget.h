#pragma once

#include "threesplitscreentitlewidget.h"

// The recorded lessons' title bar: the classroom's title bar, one form.
class NoninteractivePlayerTitleWidget : public ThreeSplitScreenTitleWidget
{
    Q_OBJECT
public:
    explicit NoninteractivePlayerTitleWidget(QWidget *parent = nullptr);
    ~NoninteractivePlayerTitleWidget() override;
};
