#include "frametitle.h"

#include <QHBoxLayout>
#include <QPushButton>

FrameTitle::FrameTitle(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("FrameTitle"));
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);

    m_content = new QWidget(this);
    m_content->setObjectName(QStringLiteral("contentWidget"));
    m_contentLayout = new QHBoxLayout(m_content);
    m_contentLayout->setContentsMargins(0, 0, 0, 0);
    auto *theme = new QPushButton(m_content);
    theme->setObjectName(QStringLiteral("btn_changeTheme"));
    m_contentLayout->addWidget(theme);
    row->addWidget(m_content, 1);

    m_minimize = new QPushButton(this);
    m_minimize->setObjectName(QStringLiteral("btn_min"));
    m_maximize = new QPushButton(this);
    m_maximize->setObjectName(QStringLiteral("btn_max"));
    m_close = new QPushButton(this);
    m_close->setObjectName(QStringLiteral("btn_close"));
    for (QPushButton *button : windowButtons())
        row->addWidget(button);

    connect(m_minimize, &QPushButton::clicked, this, &FrameTitle::sigMinimize);
    connect(m_maximize, &QPushButton::clicked, this, &FrameTitle::sigMaximize);
    connect(m_close, &QPushButton::clicked, this, &FrameTitle::sigClose);
}

FrameTitle::~FrameTitle() = default;

QList<QPushButton *> FrameTitle::windowButtons() const
{
    return {m_minimize, m_maximize, m_close};
}

void FrameTitle::setProtectEyes(bool on)
{
    m_protectEyes = on;
}
