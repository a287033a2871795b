#pragma once

#include "classkit_export.h"

#include "classprogram.h"
#include "rtctypes.h"
#include "ui_interactiveinviteddialog.h"

#include <QDialog>

// The link-mic invitation: the teacher invites this student (single link,
// accept with "同意") or opens the microphone to the class (multi-user link,
// raise the hand with "举手"). It answers by itself: a button, a key or the
// countdown's expiry sends the matching command to the teacher, updates the
// link-mic status and hides the dialog; exactly one answer per invitation.
// Hidden by its window without an answer (the teacher withdrew it or ended
// the round), it stops counting and sends nothing.
class CLASSKIT_EXPORT InteractiveInvitedDialog : public QDialog, public Ui::InteractiveInvitedDialog
{
    Q_OBJECT
public:
    explicit InteractiveInvitedDialog(QWidget *parent = nullptr);
    ~InteractiveInvitedDialog() override;

    // Shows an invitation of the mode for the media kind (1 voice, 2 video;
    // other kinds or modes keep the last title and text), answered within
    // seconds, over the whole screen.
    void invite(SpeakMode mode, int mediaKind, int seconds);
    void setSpeakMode(SpeakMode mode);
    SpeakMode speakMode() const { return m_speakMode; }
    void setTitle(const QString &title);
    void setText(const QString &html);
    // Arms the countdown of seconds and a new answer.
    void setTimeout(int seconds);
    bool isAnswered() const { return m_answered; }
    // Whose student answers: the commands carry that program's profile in its
    // form (the client's by default).
    void setProgram(const ClassProgram &program) { m_program = &program; }

    // The hand-up request's body (compact, keys in this order).
    static QByteArray handUpBody(const QString &liveRoomId, const QString &interactionId);
    // The hand-up request's address: the endpoint with the encoded "?id=".
    static QString handUpUrl(const QString &endpoint, const QString &interactionId);

protected:
    void timerEvent(QTimerEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private slots:
    void on_pushButtonClose_clicked();
    void on_pushButtonCancle_clicked();
    void on_pushButtonDone_clicked();

private:
    void addKeyAction(const QString &text, const QKeySequence &key, QAbstractButton *button);
    void setCancelText(int seconds);
    void finishCountdown();
    void refuse();
    void raiseHand();

    SpeakMode m_speakMode = SpeakModeSingle;
    bool m_answered = false;
    const ClassProgram *m_program = &ClassProgram::client();
};
