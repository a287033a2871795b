#pragma once

#include "quizpanel_export.h"

#include <QRect>
#include <QWidget>

class QLabel;
class QSlider;

// The volume pop-up of the toolbars: a vertical slider (0 to 99) with the
// value in percent beside it. Each move of the slider sets and stores the
// volume of its player type; leaving the pop-up with the mouse hides it.
class QUIZPANEL_EXPORT VolumWidget : public QWidget
{
    Q_OBJECT
public:
    // 0: the room volume of the class's vendor, stored as the room volume;
    // 1: the video player's volume, stored as the player volume.
    enum PlayerType { RoomPlayer = 0, VideoPlayer = 1 };

    explicit VolumWidget(QWidget *parent = nullptr);
    ~VolumWidget() override;

    void setPlayerType(PlayerType type);
    PlayerType playerType() const { return m_playerType; }
    // The slider (clamped to its range) and the label ("<value>%"); the label
    // keeps the value given even where the slider stops at its top.
    void setVolumValue(int value);
    int getVolumValue() const;
    QString labelText() const;
    QSlider *slider() const { return m_slider; }

    // The global rectangle inside which the pop-up stays open.
    void setHotspotRect(const QRect &rect);
    QRect hotspotRect() const { return m_hotspot; }
    // Hides the visible pop-up when point (global) lies outside the rectangle.
    void hideWidget(const QPoint &point);

    static constexpr int kWidth = 56;
    static constexpr int kHeight = 220;

protected:
    void leaveEvent(QEvent *event) override;

private:
    void onSliderMoved(int value);

    QSlider *m_slider = nullptr;
    QLabel *m_label = nullptr;
    PlayerType m_playerType = RoomPlayer;
    QRect m_hotspot;
};
