#pragma once

#include "components_export.h"

#include <QAbstractButton>
#include <QObject>
#include <QPointer>
#include <QTextEdit>


// The emoji and colour-font pickers of a chat input. Each picker opens right
// above its (checkable) button while the button is checked; a pick puts the
// emoji into the input (EmojiInfo) or makes the colour font current
// (ColorFontInfo) and colours the input, then closes the picker. The options
// live as long as the input.
class COMPONENTS_EXPORT ChatOption : public QObject
{
    Q_OBJECT
public:
    ChatOption(QTextEdit *input, QAbstractButton *emojiButton, QAbstractButton *colorFontButton,
               QWidget *parent = nullptr);
    ~ChatOption() override;

    void closeEmojiDialog();
    void closeColorFontDialog();
    bool isEmojiDialogOpen() const;
    bool isColorFontDialogOpen() const;

    // The pickers, for the host and tests.
    QWidget *emojiDialog() const;
    QWidget *colorFontDialog() const;

private:
    void pickEmoji(int index);
    void pickColorFont(int id);
    void applyColor();

    QPointer<QTextEdit> m_input;
    QPointer<QAbstractButton> m_emojiButton;
    QPointer<QAbstractButton> m_colorFontButton;
    // ChatPickerPopup windows, owned by the input's window.
    QPointer<QWidget> m_emojiDialog;
    QPointer<QWidget> m_colorFontDialog;
};
