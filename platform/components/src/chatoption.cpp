/*
 * Fills two picker windows, one with the EmojiInfo pictures and one with the ColorFontInfo
 * colours, and ties them to the chat input and its two buttons. A button click closes the other
 * picker first, then opens or hides its own. A choice comes back through the popup's picked signal
 * as an emoji index or a font id, is applied to the input, and closes the picker. The chosen
 * colour is held by the ColorFontInfo singleton, so a new ChatOption starts with the colour chosen
 * last.
 */
#include "chatoption.h"

#include "chatpickerpopup.h"
#include "colorfontinfo.h"
#include "emojiinfo.h"

#include <QAbstractButton>
#include <QPixmap>
#include <QTextCursor>
#include <QTextEdit>
#include <QToolButton>

namespace {

// A checkable button has already flipped when clicked arrives, so its checked state says what is
// wanted; a plain button keeps no state, so the popup's visibility is inverted instead. The cast
// relies on both popups being created as ChatPickerPopup in the constructor.
void toggle(QAbstractButton *button, QWidget *popup)
{
    if (!popup)
        return;
    const bool open = button->isCheckable() ? button->isChecked() : !popup->isVisible();
    if (open)
        static_cast<ChatPickerPopup *>(popup)->showAbove(button);
    else
        popup->hide();
}

void close(QAbstractButton *button, QWidget *popup)
{
    if (popup)
        popup->hide();
    // Hiding the popup alone would leave a checkable button down, and the next click would only
    // release it and open nothing. setChecked does not emit clicked, so the click handlers are not
    // entered again.
    if (button && button->isCheckable())
        button->setChecked(false);
}

} // namespace

ChatOption::ChatOption(QTextEdit *input, QAbstractButton *emojiButton, QAbstractButton *colorFontButton,
                       QWidget *parent)
    : QObject(parent ? static_cast<QObject *>(parent) : static_cast<QObject *>(input))
    , m_input(input)
    , m_emojiButton(emojiButton)
    , m_colorFontButton(colorFontButton)
{
    QWidget *owner = input ? input->window() : parent;

    auto *emojiDialog = new ChatPickerPopup(QStringLiteral("EmojiDialog"), 6, owner);
    m_emojiDialog = emojiDialog;
    const EmojiInfo *emoji = EmojiInfo::Instance();
    for (int index = 0; index < emoji->count(); ++index) {
        auto *button = new QToolButton;
        button->setObjectName(emoji->codes().at(index));
        button->setToolTip(emoji->codes().at(index));
        button->setIcon(QPixmap::fromImage(emoji->picture(index)));
        button->setIconSize(QSize(EmojiInfo::kPictureSize, EmojiInfo::kPictureSize));
        button->setAutoRaise(true);
        emojiDialog->addChoice(button, index);
    }
    emojiDialog->hide();
    connect(emojiDialog, &ChatPickerPopup::picked, this, &ChatOption::pickEmoji);

    auto *colorFontDialog = new ChatPickerPopup(QStringLiteral("ColorFontDialog"), 3, owner);
    m_colorFontDialog = colorFontDialog;
    for (const ColorFontInfo::ColorFont &font : ColorFontInfo::Instance()->fonts()) {
        auto *button = new QToolButton;
        button->setObjectName(QStringLiteral("colorFont%1").arg(font.id));
        button->setText(font.name);
        button->setStyleSheet(QStringLiteral("QToolButton{color:%1;font-size:16px;border:none;padding:4px 8px;}")
                                  .arg(font.color.name()));
        colorFontDialog->addChoice(button, font.id);
    }
    colorFontDialog->hide();
    connect(colorFontDialog, &ChatPickerPopup::picked, this, &ChatOption::pickColorFont);

    if (m_emojiButton) {
        connect(m_emojiButton, &QAbstractButton::clicked, this, [this] {
            closeColorFontDialog();
            toggle(m_emojiButton, m_emojiDialog);
        });
    }
    if (m_colorFontButton) {
        connect(m_colorFontButton, &QAbstractButton::clicked, this, [this] {
            closeEmojiDialog();
            toggle(m_colorFontButton, m_colorFontDialog);
        });
    }
    // The input takes the current colour from the start, before any pick.
    applyColor();
}

ChatOption::~ChatOption()
{
    // The popups were parented to the input's window, or to parent without an input, so they do
    // not go away with this object by themselves.
    delete m_emojiDialog;
    delete m_colorFontDialog;
}

void ChatOption::closeEmojiDialog()
{
    close(m_emojiButton, m_emojiDialog);
}

void ChatOption::closeColorFontDialog()
{
    close(m_colorFontButton, m_colorFontDialog);
}

bool ChatOption::isEmojiDialogOpen() const
{
    return m_emojiDialog && m_emojiDialog->isVisible();
}

bool ChatOption::isColorFontDialogOpen() const
{
    return m_colorFontDialog && m_colorFontDialog->isVisible();
}

QWidget *ChatOption::emojiDialog() const
{
    return m_emojiDialog;
}

QWidget *ChatOption::colorFontDialog() const
{
    return m_colorFontDialog;
}

void ChatOption::pickEmoji(int index)
{
    EmojiInfo::Instance()->insertEmoji(m_input, index);
    closeEmojiDialog();
}

void ChatOption::pickColorFont(int id)
{
    ColorFontInfo::Instance()->setCurrentFont(id);
    applyColor();
    closeColorFontDialog();
}

void ChatOption::applyColor()
{
    if (!m_input)
        return;
    const QColor color = ColorFontInfo::Instance()->currentColor();
    // What is typed already and what comes next, in the chosen colour.
    QTextCursor all(m_input->document());
    all.select(QTextCursor::Document);
    QTextCharFormat format;
    format.setForeground(color);
    // Merging touches only the foreground, so other format properties in the text survive. The
    // separate cursor leaves the user's caret and selection alone.
    all.mergeCharFormat(format);
    // Sets the format for the next typed character, which matters most in an empty input, where
    // the merge has no text to colour.
    m_input->setTextColor(color);
}
