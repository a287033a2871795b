/*
 * Converts the UTF-8 text to a QString and hands it to ModalBox under a fixed title.
 */
#include "enginenotice.h"

#include "modalbox.h"

void postEngineNotice(const std::string &text)
{
    ModalBox::postNotice(QStringLiteral("错误"), QString::fromStdString(text));
}
