#pragma once

#include "quizpanel_export.h"

#include <QDialog>
#include <QPoint>
#include <QString>

class QTimer;

namespace Ui {
class MessageBoxDiallog;
}

// The classroom's own message box: a white card with the title "提示", the
// message, and either "取消"/"确定" (page 0) or "我知道了" (page 1). Callers
// make it on the stack for one question or notice and run exec(), which goes
// through ModalBox so tests can answer it. An unanswered box closes itself
// after a while with result 0.
class QUIZPANEL_EXPORT MessageBoxDiallog : public QDialog
{
    Q_OBJECT
public:
    // How long an unanswered box stays up.
    static constexpr int kAutoCloseMs = 100000;

    explicit MessageBoxDiallog(QWidget *parent = nullptr, const QString &text = QString());
    ~MessageBoxDiallog() override;

    // "junior" gives the buttons the green look; any other stage keeps the blue one.
    void setStage(const QString &stage);
    // 0: "取消" and "确定"; 1: "我知道了".
    void setCurentIndex(int index);

    // 1 for "确定" or "我知道了", 0 otherwise (cancel, close, Escape, timeout).
    int exec() override;

    // Test hook: values below 1 restore kAutoCloseMs.
    static void setAutoCloseIntervalMs(int intervalMs);
    static int autoCloseIntervalMs();

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void showEvent(QShowEvent *event) override;

private slots:
    void on_pushButtonClose_clicked();
    void on_pushButtonOk_clicked();
    void on_pushButtonCancle_clicked();
    void on_pushButtonClose_4_clicked();
    void on_pushButtonKnow_clicked();

private:
    Ui::MessageBoxDiallog *ui;
    QPoint m_pressOffset;
    QTimer *m_autoCloseTimer = nullptr;
};
