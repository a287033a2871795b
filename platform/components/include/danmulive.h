#pragma once

#include "components_export.h"

#include <QAbstractButton>
#include <QColor>
#include <QElapsedTimer>
#include <QList>
#include <QPointer>
#include <QQueue>
#include <QRect>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <QWidget>

class DanmuSettingsPanel;
class QPainter;

// The barrage layer: chat messages fly from right to left over a rectangle of
// the classroom window, in lanes, without taking the mouse or the focus. It is
// a translucent window of its own owned by the classroom window (the video
// below is a native window that a child could not be drawn over) and follows
// that window. A message is a plain text, or the chat page's JSON
// {"content", "colorFont": {"color"}, "messageType"}; it is always drawn as
// plain text, one line, at most kMaxChars characters. The settings button
// opens a small panel (opacity, speed). GUI thread only.
class COMPONENTS_EXPORT DanmuLive : public QWidget
{
    Q_OBJECT
public:
    enum MessageType { AllMessages = 0, LectureMessages = 1 };
    Q_ENUM(MessageType)

    DanmuLive(const QRect &rect, QWidget *window, QAbstractButton *settingsButton);
    // Whether a see-through layer over window shows the class through it (on X
    // only where a compositing manager runs); start shows the layer only then.
    static bool layerShowsThrough(const QWidget *window);
    ~DanmuLive() override;

    // Shows the layer (show true) and lets messages fly.
    void start(bool show);
    // Stops the flight and hides the layer; clear drops the messages waiting and flying.
    void stop(bool clear);
    bool isRunning() const { return m_running; }

    // While the student's chat is banned the layer says so in its corner.
    void setForbiddenStatus(bool forbidden);
    bool isForbidden() const { return m_forbidden; }
    // LectureMessages: only the teachers' messages fly.
    void setShowMessage(MessageType type);
    MessageType showMessage() const { return m_showMessage; }
    void setLayoutMapped();

    void setOpacityPercent(int percent);  // 20 to 100
    int opacityPercent() const { return m_opacityPercent; }
    void setSpeed(int pixelsPerSecond);   // kMinSpeed to kMaxSpeed
    int speed() const { return m_speed; }

    // What flies now and what waits, for the host and tests.
    QStringList flyingTexts() const;
    int pendingCount() const { return m_pending.size(); }
    // Moves the flight on by ms; the layer's timer calls it, a test may too.
    void advance(int ms);
    // Held, the messages stand where they are and none is launched; let go,
    // the flight goes on from there.
    void setFlightHeld(bool held);
    bool isFlightHeld() const { return m_held; }
    // Whether the flight's timer runs now.
    bool isMoving() const { return m_timer.isActive(); }

    static constexpr int kTickMs = 16;
    // A lane's text stands this far below the lane's top.
    static constexpr int kTextTop = 6;
    static constexpr int kMaxChars = 100;
    static constexpr int kMaxPending = 200;
    static constexpr int kLaneHeight = 36;
    static constexpr int kDefaultSpeed = 160;
    static constexpr int kMinSpeed = 60;
    static constexpr int kMaxSpeed = 400;

signals:
    // The host hands each barrage message here.
    void sigAppendDanmuData(const QString &data);

protected:
    struct Flying
    {
        QString text;
        QColor color;
        double x = 0;
        int lane = 0;
        int width = 0;
    };

    // What flies now, in the layer's coordinates.
    const QList<Flying> &flying() const { return m_flying; }
    // The flight moved on (or was cleared); the layer repaints.
    virtual void flightMoved();
    DanmuSettingsPanel *settingsPanel() const { return m_settings; }
    // One message's text as the layer draws it, outlined, from its baseline.
    void paintText(QPainter &painter, const QPointF &baseline, const QString &text, const QColor &color) const;

    void paintEvent(QPaintEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private slots:
    void appendDanmu(const QString &data);
    void onTick();

private:
    struct Message
    {
        QString text;
        QColor color;
        bool lecture = false;
    };

    static bool readMessage(const QString &data, Message &message);
    void place();
    void launchWaiting();
    int laneCount() const;

    QPointer<QWidget> m_window;
    QPointer<QAbstractButton> m_settingsButton;
    DanmuSettingsPanel *m_settings = nullptr;
    QRect m_rect;
    QTimer m_timer;
    QElapsedTimer m_clock;
    QQueue<Message> m_pending;
    QList<Flying> m_flying;
    bool m_running = false;
    bool m_held = false;
    bool m_forbidden = false;
    MessageType m_showMessage = AllMessages;
    int m_opacityPercent = 100;
    int m_speed = kDefaultSpeed;
};
