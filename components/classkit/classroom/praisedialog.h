#pragma once

#include "classkit_export.h"

#include "ui_praisedialog.h"

#include <QDialog>

class QMovie;

// The teacher's praise: the screen darkens, the praise animation plays in the
// middle with its sound, and the dialog hides by itself on the sixth tick of
// its countdown (about six seconds). Each classroom window keeps one and only
// shows it; showing it again after it hid starts a fresh cycle. The picture
// around the animation is decoded when the praise first shows: a classroom that
// praises nobody holds none of it.
class CLASSKIT_EXPORT PraiseDialog : public QDialog, public Ui::PraiseDialog
{
    Q_OBJECT
public:
    explicit PraiseDialog(QWidget *parent = nullptr);
    ~PraiseDialog() override;

    // Puts the praise animation on the label and starts it; the constructor
    // calls it, so the animation runs while the dialog is still hidden.
    void startMovie();
    QMovie *movie() const { return m_movie; }

    static constexpr int kCountdownTicks = 5;
    static constexpr const char *kSound = "resources/musics/praise.wav";

protected:
    // The praise's sound, at every showing: kSound through the sound player.
    virtual void playSound();

    void timerEvent(QTimerEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    QMovie *m_movie = nullptr;
    // The picture around the animation, put on the label when the praise first shows.
    QString m_pictureStyle;
};
