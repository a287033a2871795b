#pragma once

#include "quizpanel_export.h"

#include <QPixmap>
#include <QString>
#include <QWidget>

#include <functional>

class QLabel;
class QPushButton;
class QTimer;

namespace Ui {
class GoldAwardWidget;
}

// Announces coins just earned: a darkened screen on which a gold coin grows,
// then turns a golden light behind it, with a line such as "签到成功，奖励+20金币"
// below and a short sound. It animates, counts down and plays from
// construction; the caller only shows it. It closes itself after a few
// seconds (the right-answer kind also has a close button) and stops both its
// timers when it closes.
class QUIZPANEL_EXPORT GoldAwardWidget : public QWidget
{
    Q_OBJECT
public:
    enum Type {
        SignIn = 0,       // "签到成功，奖励"
        Evaluation = 1,   // "评价成功，奖励"
        RightAnswer = 2,  // "答对啦，奖励", with a close button
        Reward = 3,       // "奖励"
    };

    explicit GoldAwardWidget(QWidget *parent = nullptr, GoldAwardWidget::Type type = SignIn, int coins = 10);
    ~GoldAwardWidget() override;

    // Starts the animation and the countdown; the constructor calls it.
    void start();
    // Stops the animation.
    void stop();
    // The seconds left before the widget closes itself.
    void setCloseTime(int seconds);

    // Where the award's line stands on a screen of that height: under the
    // coin, (height + 135) / 2 + 50, truncated (657 on a 1080 screen).
    static int labelTop(int screenHeight);

protected:
    // How the award's sound is heard: given its type and the file of that type
    // (relative to the application folder), played as the award starts.
    using SoundRoad = std::function<void(GoldAwardWidget::Type type, const QString &sound)>;
    GoldAwardWidget(QWidget *parent, GoldAwardWidget::Type type, int coins, const SoundRoad &sound);

    void timerEvent(QTimerEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    void countdownStep();

    Ui::GoldAwardWidget *ui;
    QLabel *m_awardLabel = nullptr;
    QPushButton *m_closeButton = nullptr;
    QPixmap m_coinImage;
    QPixmap m_lightImage;
    int m_tickCount = 0;
    float m_scale = 0.4f;
    float m_lightAngle = 1.0f;
    int m_closeSeconds = 2;
    QTimer *m_countdownTimer = nullptr;
};
