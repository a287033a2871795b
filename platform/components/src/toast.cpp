#include "toast.h"

#include <QApplication>
#include <QLabel>
#include <QTimer>
#include <QWidget>

namespace {
int s_displayMs = 2000;
} // namespace

Toast *Toast::notifier()
{
    static Toast instance;
    return &instance;
}

int Toast::displayMs()
{
    return s_displayMs;
}

void Toast::setDisplayMs(int ms)
{
    s_displayMs = ms;
}

void Toast::showToast(int kind, const QString &text, QWidget *parent)
{
    emit notifier()->toastShown(kind, text);
    if (!qobject_cast<QApplication *>(QCoreApplication::instance()))
        return;

    auto *label = new QLabel(text, parent, Qt::ToolTip | Qt::FramelessWindowHint);
    label->setAttribute(Qt::WA_DeleteOnClose);
    label->setAttribute(Qt::WA_ShowWithoutActivating);
    label->setStyleSheet(QStringLiteral(
        "QLabel{background:rgba(0,0,0,180);color:white;padding:10px 20px;border-radius:6px;}"));
    label->adjustSize();
    if (parent) {
        const QPoint centre = parent->mapToGlobal(parent->rect().center());
        label->move(centre - label->rect().center());
    }
    label->show();
    QTimer::singleShot(s_displayMs, label, &QWidget::close);
}
