#pragma once

// Values of the real-time wrapper that travel in server replies, page
// commands and signalling messages: the numbers must never change.

// Real-time vendor of a class.
enum RtcManufacturer : int {
    RtcManufacturerAgora = 0,
    RtcManufacturerTencent = 1,
};

// Room the student follows: the lecturer's or the assistant's.
enum TeacherType : int {
    TeacherTypeTeacher = 0,
    TeacherTypeAssistant = 1,
};

// Kind of the current link-mic.
enum SpeakMode : int {
    SpeakModeSingle = 0,    // the teacher invites one student
    SpeakModeMultiple = 1,  // students raise their hands, the teacher chooses
};

// The invitation's "videoType", written back unchanged in the hand-up command.
enum MediaType : int {
    MediaTypeAudio = 1,
    MediaTypeAudioVideo = 2,
};

// The student's link-mic status.
enum VideoInteractiveStatus : int {
    VideoInteractiveNone = 0,
    VideoInteractiveHandUp = 1,  // hand raised, the cancel button is shown
    VideoInteractiveOnMic = 2,   // on the microphone, the hang-up button is shown
};

enum ChannelStatus : int {
    ChannelStatusInitial = 0,
    ChannelStatusJoined = 1,
    ChannelStatusLeft = 2,
};
