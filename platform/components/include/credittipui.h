#pragma once

#include "components_export.h"

#include <QString>
#include <QWidget>

class QAbstractAnimation;
class QGraphicsOpacityEffect;
class QLabel;

// The animated credit tip ("<title> +N学分") over a window: it fades in at the
// window's centre, stays, floats up while it fades out and deletes itself.
// Without a visible window it shows over the main window, else the screen.
//
// The kept form, a tip a window makes once and reuses: a child of the window,
// placed by it; setText and showTip show it again (fading in, staying,
// fading out), and it hides instead of deleting itself.
class COMPONENTS_EXPORT CreditTipUi : public QWidget
{
    Q_OBJECT
public:
    // Shows the tip at once (not modal) and returns it.
    static CreditTipUi *showForAnimation(QWidget *parent, const QString &title, int creditPoints);

    // The kept form: hidden until showTip.
    explicit CreditTipUi(QWidget *parent);
    void setText(const QString &title, int creditPoints);
    // Shows the kept tip where it stands now, again from the start.
    void showTip();

    QString titleText() const;
    QString pointsText() const;

    static constexpr int kFadeMs = 300;
    static constexpr int kDisplayMs = 2500;
    static constexpr int kRisePixels = 60;
    // Tests may shorten how long it stays; below 1 restores the default.
    static int displayMs();
    static void setDisplayMs(int ms);

private:
    enum class AtEnd { Delete, Hide };

    CreditTipUi(QWidget *parent, const QString &title, int creditPoints);
    CreditTipUi(QWidget *parent, Qt::WindowFlags flags, AtEnd atEnd);
    void animate();

    QLabel *m_title = nullptr;
    QLabel *m_points = nullptr;
    QGraphicsOpacityEffect *m_opacity = nullptr;
    QAbstractAnimation *m_animation = nullptr;
    AtEnd m_atEnd = AtEnd::Delete;
};
