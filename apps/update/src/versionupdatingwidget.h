#pragma once

// The updater's only window: a frameless card with one page per state of an
// update. The start chooses the first page, the controller the download,
// finished and failure pages; every button either calls the controller or
// ends the updater, restarting the product where the choice asks for it.

#include "ui_versionupdatingwidget.h"

#include <QPoint>
#include <QWidget>

namespace updater {

class UpdateController;

class VersionUpdatingWidget : public QWidget, public Ui::VersionUpdatingWidget
{
    Q_OBJECT
public:
    enum State {
        StateCheck = 0,
        StateOffered = 1,
        StateDownloading = 2,
        StateFinished = 3,
        StateForced = 4,
        StateLatest = 5,
        StateFailed = 6,
    };

    explicit VersionUpdatingWidget(UpdateController *controller, QWidget *parent = nullptr);

    int state() const { return stackedWidget->currentIndex(); }
    void showState(int state);
    void updateProgress(int elapsedMs, qint64 bytesReceived, qint64 bytesTotal);
    void refreshTexts();

signals:
    void sigStateChanged(int state);
    // The updater should end with this code.
    void sigEndUpdater(int exitCode);

private slots:
    void on_pushButtonClose_clicked();
    void on_pushButtonVersionCheck_clicked();
    void on_pushButtonUpdate_clicked();
    void on_pushButtonUpdateVersion_clicked();
    void on_pushButtonAbandonUpgrade_clicked();
    void on_pushButtonExperience_clicked();
    void on_pushButtonOK_clicked();
    void on_pushButtonOK2_clicked();

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    void setCardImage(const QString &image);
    void setCloseImage(const QString &image);
    void endUpdater();

    UpdateController *m_controller = nullptr;
    QPoint m_dragOffset;
    bool m_pressed = false;
};

} // namespace updater
