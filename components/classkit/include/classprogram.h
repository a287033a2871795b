#pragma once

#include "classkit_export.h"

#include "signalcommand.h"
#include "studentprofile.h"

#include <QString>

// The two programs that drive a live class over the kit, the client's driver
// and the all-in-one frame's controller, and what they do differently. Each
// difference is one reading or flag here, asked where the kit's dispatch and
// controllers reach it; everything else both run alike. GUI thread only.
class CLASSKIT_EXPORT ClassProgram
{
public:
    enum class Kind { Client, Frame };

    static const ClassProgram &client();
    static const ClassProgram &frame();

    Kind kind() const { return m_kind; }

    // ---- Who the student and the class are ----
    // The key of the student's own link cell: his id in decimal (the client's
    // signed-in user; the frame's "tmid").
    QString studentKey() const;
    // The signed-in user's id in decimal, as the question order names him (the
    // client's signed-in user; the frame's stored login, ConfigureManager's).
    QString signedInUserId() const;
    // The lesson, the goods and the subject the class's requests name (the
    // client's class data; the frame's "lessonId", "productId", "subjectId").
    QString lessonId() const;
    QString productId() const;
    QString subjectId() const;
    // The student as the commands to the teacher name him (the client's
    // signed-in student; the frame's properties) and the commands' form.
    StudentProfile profile() const;
    SignalCommand::Form commandForm() const;
    // The hang-up command the program sends at the class's turns: empty for
    // the line's own (the client), else the frame's profile in its form.
    QString hangUpCommand() const;

    // ---- Flags ----
    // Whether a vendor event of that type brings the main window forward (the
    // raise rule) before it is dispatched.
    bool raisesFor(const QString &eventType) const;
    // A Tencent event the program has no row for passes silently (the frame);
    // else, as on Agora, the upgrade toast.
    bool tencentUnknownSilent() const { return m_kind == Kind::Frame; }
    // Only the strip layout (live mode 4) tells the service that a multi-user
    // link began (the frame); the client tells it in every layout.
    bool multipleBeginInStripOnly() const { return m_kind == Kind::Frame; }
    // A delivered acceptance: the class is told the student went on the
    // microphone (the client), or the teacher gets the acceptance once more,
    // untracked (the frame).
    bool confirmsAcceptance() const { return m_kind == Kind::Frame; }
    // The link-mic prize's sound plays through the audience engine where the
    // class has one (the frame), else through the sound player.
    bool prizeSoundThroughEngine() const { return m_kind == Kind::Frame; }
    // A question with the id of the one started last changes nothing (the
    // frame, whose recorded lessons repeat their questions in the stream).
    bool ignoresRepeatedQuestion() const { return m_kind == Kind::Frame; }
    // The acceptance the frame confirms, from its own profile and form.
    QString acceptanceCommand() const;

private:
    explicit ClassProgram(Kind kind) : m_kind(kind) {}

    Kind m_kind;
};
