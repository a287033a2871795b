#pragma once

#include "quizpanel_export.h"

#include <QPoint>
#include <QRect>
#include <QWidget>

class QSlider;

namespace Ui {
class VolumWidget;
}

// The volume pop-up of the toolbars: a dark panel with a vertical slider that
// sets, and stores in the user's settings, the live room's volume on the
// class's vendor (player type 0) or the video player's (player type 1). The
// slider's range is 0 to 99. The toolbar shows it above its volume button and
// hides it when the mouse leaves the panel or moves outside the button.
class QUIZPANEL_EXPORT VolumWidget : public QWidget
{
    Q_OBJECT
public:
    enum PlayerType { RoomPlayer = 0, VideoPlayer = 1 };

    explicit VolumWidget(QWidget *parent = nullptr);
    ~VolumWidget() override;

    // The toolbar's keys step the slider; the label keeps the value given even
    // where the slider stops at its top.
    QSlider *slider() const;
    QString labelText() const;

    // A PlayerType: 0 the live room, 1 the video player; others apply nothing.
    void setPlayerType(int type) { m_playerType = type; }
    int getPlayerType() const { return m_playerType; }

    // Clamped to the slider's range; a changed value is applied and stored.
    void setVolumValue(int value);
    int getVolumValue() const;
    void setVolumeMute(bool mute);

    void setHotspotRect(const QRect &rect) { m_hotspotRect = rect; }
    QRect getHotspotRect() const { return m_hotspotRect; }
    // Hides the visible panel when the global point is outside the hot-spot
    // (its edge counts as inside).
    void hideWidget(const QPoint &globalPoint);

protected:
    bool event(QEvent *event) override;
    void leaveEvent(QEvent *event) override;

public:
    // Does nothing: the form has no such button (not a slot, so no connection is looked for).
    void on_pushButtonVolum_clicked();

private slots:
    void on_verticalSliderVolum_valueChanged();

private:
    Ui::VolumWidget *ui;
    int m_playerType = 0;
    QRect m_hotspotRect;
};
