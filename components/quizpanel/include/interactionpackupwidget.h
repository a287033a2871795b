#pragma once

#include "quizpanel_export.h"

#include <QWidget>

class QPushButton;

namespace Ui {
class InteractionPackUpWidget;
}

// The small toggle at the link-mic panel's right edge that collapses the panel
// into its list of names and expands it again. The panel makes the button
// checkable and changes its look.
class QUIZPANEL_EXPORT InteractionPackUpWidget : public QWidget
{
    Q_OBJECT
public:
    explicit InteractionPackUpWidget(QWidget *parent = nullptr);
    ~InteractionPackUpWidget() override;

    QPushButton *getPushButton() const;

signals:
    void buttonClicked(bool checked);

private:
    Ui::InteractionPackUpWidget *ui;
};
