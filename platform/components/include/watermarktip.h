#pragma once

#include "components_export.h"

#include <QPointer>
#include <QString>
#include <QWidget>

// The user watermark: the user id tiled faintly and at a slant over the whole
// window, so a screen recording shows whose it is. It lies on top of the
// window's widgets, lets every mouse event through and follows the window's
// size. One watermark at a time: showing it on another window moves it there.
class COMPONENTS_EXPORT WaterMarkTip : public QWidget
{
    Q_OBJECT
public:
    static void showWaterMark(QWidget *window, const QString &text);
    static void hideWaterMark();
    // The watermark showing now, null when none.
    static WaterMarkTip *current();

    QString text() const { return m_text; }
    QWidget *window() const { return parentWidget(); }

    static constexpr int kAngleDegrees = -30;
    static constexpr int kTileSpacing = 160;

protected:
    void paintEvent(QPaintEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    WaterMarkTip(QWidget *window, const QString &text);
    ~WaterMarkTip() override;

    QString m_text;
    static QPointer<WaterMarkTip> s_current;
};
