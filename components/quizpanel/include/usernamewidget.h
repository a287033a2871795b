#pragma once

#include "quizpanel_export.h"

#include "peopletype.h"

#include <QString>
#include <QWidget>

namespace Ui {
class UsernameWidget;
}

// The name label laid over a link-mic cell's lower-left corner: a microphone
// mark and the user's name on a plate coloured by whose name it is. A
// frameless window of its own; whoever places the cell places the label.
class QUIZPANEL_EXPORT UsernameWidget : public QWidget
{
    Q_OBJECT
public:
    explicit UsernameWidget(QWidget *parent = nullptr);
    ~UsernameWidget() override;

    // A name longer than five characters shows its first five and "..."
    // (NameFit::FirstCharacters); the label is 15 px wider than the shown text.
    void setUsername(const QString &name);
    // The shown text.
    QString getUsername() const;
    // Any value other than a PeopleType changes nothing.
    void setLableStyleSheet(int type);
    void setMute(bool mute);

protected:
    // How a long name is shortened: to its first characters, or elided at the
    // right to the width of eight "我" at 20 px.
    enum class NameFit { FirstCharacters, EightWide };
    UsernameWidget(QWidget *parent, NameFit fit);

private:
    Ui::UsernameWidget *ui;
    NameFit m_fit = NameFit::FirstCharacters;
};
