#pragma once

#include "quizpanel_export.h"

#include <QString>
#include <QWidget>

namespace Ui {
class InteractiveGmaeUserNameWidget;
}

// The name strip along the bottom of a game video cell: a microphone mark and
// the user's name. A frameless window of its own, as wide as its parent.
class QUIZPANEL_EXPORT InteractiveGmaeUserNameWidget : public QWidget
{
    Q_OBJECT
public:
    // The parent is required: the strip takes its width.
    explicit InteractiveGmaeUserNameWidget(QWidget *parent);
    ~InteractiveGmaeUserNameWidget() override;

    // A name longer than five characters shows its first five and "...".
    void setUsername(const QString &name);
    // The shown (shortened) text.
    QString getUsername() const;
    // Any value other than a PeopleType changes nothing.
    void setLableStyleSheet(int type);
    void setMute(bool mute);

private:
    Ui::InteractiveGmaeUserNameWidget *ui;
};
