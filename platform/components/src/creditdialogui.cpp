/*
 * Shows a frameless card with a title and a count of login days that closes when its time is up or
 * at a mouse press, whichever comes first. Closing also deletes it, so the pointer from showCredit
 * must not be used after that. The display time is shared by all dialogs and read at construction,
 * so changing it affects only later ones.
 */
#include "creditdialogui.h"

#include <QLabel>
#include <QMouseEvent>
#include <QTimer>
#include <QVBoxLayout>

namespace {
int g_displayMs = CreditDialogUi::kDisplayMs;
}

CreditDialogUi::CreditDialogUi(QWidget *parent, const QString &title, int continueCount)
    : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint)
{
    setObjectName(QStringLiteral("CreditDialogUi"));
    setAttribute(Qt::WA_DeleteOnClose);
    setFixedSize(320, 160);
    setStyleSheet(QStringLiteral(
        "#CreditDialogUi{background-color:#ffffff;border:1px solid #f2c94c;border-radius:12px;}"
        "QLabel#creditTitle{color:#333333;font-size:18px;font-weight:bold;}"
        "QLabel#creditCount{color:#f2994a;font-size:15px;}"));

    m_title = new QLabel(title, this);
    m_title->setObjectName(QStringLiteral("creditTitle"));
    m_title->setAlignment(Qt::AlignCenter);
    m_title->setWordWrap(true);
    // A negative count is shown as 0 days.
    m_count = new QLabel(QStringLiteral("已连续登录%1天").arg(qMax(0, continueCount)), this);
    m_count->setObjectName(QStringLiteral("creditCount"));
    m_count->setAlignment(Qt::AlignCenter);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(20, 24, 20, 24);
    layout->addWidget(m_title);
    layout->addWidget(m_count);

    // With the dialog as context, the pending call is dropped if a mouse press has already closed
    // and deleted it.
    QTimer::singleShot(g_displayMs, this, &QDialog::close);
}

CreditDialogUi *CreditDialogUi::showCredit(QWidget *parent, const QString &title, int continueCount)
{
    auto *dialog = new CreditDialogUi(parent, title, continueCount);
    if (parent) {
        const QRect area = parent->geometry();
        // For an area centred on (500, 400) the 320 by 160 dialog goes to (340, 320).
        dialog->move(area.center() - QPoint(dialog->width() / 2, dialog->height() / 2));
    }
    dialog->show();
    return dialog;
}

QString CreditDialogUi::titleText() const { return m_title->text(); }

QString CreditDialogUi::countText() const { return m_count->text(); }

int CreditDialogUi::displayMs() { return g_displayMs; }

// Zero or a negative time restores the default.
void CreditDialogUi::setDisplayMs(int ms) { g_displayMs = ms > 0 ? ms : kDisplayMs; }

void CreditDialogUi::mousePressEvent(QMouseEvent *event)
{
    event->accept();
    close();
}
