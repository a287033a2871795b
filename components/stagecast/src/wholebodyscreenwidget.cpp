#include "wholebodyscreenwidget.h"

#include <QLineEdit>
#include <QVBoxLayout>

WholeBodyScreenWidget::WholeBodyScreenWidget(QWidget *parent) : QWidget(parent, Qt::Window)
{
    setObjectName(QStringLiteral("WholeBodyScreenWidget"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addStretch(1);
    m_chatInput = new QLineEdit(this);
    m_chatInput->setObjectName(QStringLiteral("lineEditChat"));
    m_chatInput->setPlaceholderText(QStringLiteral("请输入文字"));
    layout->addWidget(m_chatInput);
}

WholeBodyScreenWidget::~WholeBodyScreenWidget() = default;

void WholeBodyScreenWidget::setDanmuForbiddenStatus(bool forbidden)
{
    m_forbidden = forbidden;
    m_chatInput->setPlaceholderText(forbidden ? QStringLiteral("禁言中") : QStringLiteral("请输入文字"));
    m_chatInput->setEnabled(!forbidden);
}

void WholeBodyScreenWidget::addDanmuMessage(const QString &message)
{
    if (!m_barrageOn)
        return;
    m_danmuMessages.append(message);
    emit sigDanmuAdded(message);
}
