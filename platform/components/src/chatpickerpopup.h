#pragma once

#include <QFrame>

class QAbstractButton;
class QGridLayout;

// A small picker window of the chat input (emoji, colour fonts): a grid of
// buttons shown right above its anchor button; a choice emits picked.
class ChatPickerPopup : public QFrame
{
    Q_OBJECT
public:
    ChatPickerPopup(const QString &objectName, int columns, QWidget *owner);

    void addChoice(QAbstractButton *button, int value);
    void showAbove(QWidget *anchor);

signals:
    void picked(int value);

private:
    QGridLayout *m_grid = nullptr;
    int m_columns;
    int m_count = 0;
};
