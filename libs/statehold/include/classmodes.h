#pragma once

// Modes of the class that is open. The numbers are compared by other
// libraries and travel in server replies, so they must never change.

enum LiveMode : int {
    LiveModeNone = 0,                   // no live class entered yet
    LiveModeThreeSplitStrip = 4,        // three-split room with the link-mic thumbnail strip
    LiveModeThreeSplitInteraction = 5,  // three-split room with the video interaction layout
    LiveModeWholeBody = 6,
};

// Even values are live, odd values are playback.
enum StudyType : int {
    StudyWholeBodyLive = 0,
    StudyWholeBodyPlayback = 1,
    StudyDualpaneLive = 2,
    StudyDualpaneVideo = 3,
    StudyThreeSplitLive = 4,
    StudyThreeSplitPlayback = 5,
};

// Where the volume goes: the real-time engine or the video engine.
enum PlayerType : int {
    PlayerLive = 0,
    PlayerPlayback = 1,
};

enum CurriculumType : int {
    CurriculumLure = 0,
    CurriculumSimple = 1,
    CurriculumHeadTeacher = 2,
};

// Partner courseware beside the teacher.
enum TolvikSubsidiaryViewType : int {
    SubsidiaryViewUnset = -1,
    SubsidiaryViewShown = 0,   // its URL is not empty
    SubsidiaryViewHidden = 1,  // its URL is empty
};

inline bool isLiveStudyType(int studyType) { return studyType % 2 == 0; }
