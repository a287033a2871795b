#pragma once

// The application properties the interaction widgets read and write, in one
// place: each named as the rest of the client names it.

#include <QString>

namespace QuizpanelProperties {

// Set by the question starter and the classroom and playback windows.
QString problemId();
QString answerScene();  // "0" live class, "1" recorded playback
QString answerUrl();
void setRespondence(bool answered);
bool respondence();
void setProblemStart(bool open);  // "PROBLEM_START"
bool problemStart();

// Written by an answer dialog on submission.
void setDuration(int seconds);
int duration();
void setSelect(const QString &codes);
QString select();

// The red envelope on show and its draw.
QString redEnvelopeId();
QString liveRoomId();
QString redEnvelopeUrl();

} // namespace QuizpanelProperties
