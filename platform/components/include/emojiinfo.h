#pragma once

#include "components_export.h"

#include <QImage>
#include <QString>
#include <QStringList>

class QTextEdit;

// The chat input's emoji: each is a small picture in the input, named by its
// resource ("emoji:<index>"), and a code in the text that is sent ("[微笑]").
class COMPONENTS_EXPORT EmojiInfo
{
public:
    static EmojiInfo *Instance();

    QStringList codes() const { return m_codes; }
    int count() const { return m_codes.size(); }
    QImage picture(int index) const;

    // Puts the emoji's picture at the input's cursor; nothing for an unknown index.
    void insertEmoji(QTextEdit *input, int index) const;
    // The input's text with each emoji picture turned back into its code; any
    // other embedded object is dropped.
    QString getPlainText(QTextEdit *input) const;

    static QString resourceName(int index);
    static constexpr int kPictureSize = 24;

private:
    EmojiInfo();
    int indexOfResource(const QString &name) const;

    QStringList m_codes;
};
