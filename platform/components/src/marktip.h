#pragma once

#include <QFrame>

class QLabel;
class QPushButton;

// The tip over a mark: its title, its subtitle and, for a mark with a time,
// the button that plays from there. A frameless window of its own, so it
// reaches above the slider's narrow band.
class MarkTip : public QFrame
{
    Q_OBJECT
public:
    explicit MarkTip(QWidget *owner);

    void setContent(const QString &title, const QString &subtitle, qint64 timeMs);
    qint64 timeMs() const { return m_timeMs; }
    QPushButton *playButton() const { return m_play; }

signals:
    void playClicked(quint64 timeMs);
    void left();

protected:
    void leaveEvent(QEvent *event) override;

private:
    QLabel *m_title = nullptr;
    QLabel *m_subtitle = nullptr;
    QPushButton *m_play = nullptr;
    qint64 m_timeMs = -1;
};
