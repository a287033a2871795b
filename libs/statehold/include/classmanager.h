#pragma once

#include "classmodes.h"
#include "statehold_export.h"

#include <QObject>
#include <QString>

// Mode of the class just entered or being watched. Written on class entry and
// player opening, read afresh by everyone who needs it; it emits nothing.
// GUI thread only.
class STATEHOLD_EXPORT ClassManager : public QObject
{
    Q_OBJECT
public:
    static ClassManager *getInstance();
    static void freeSingleton();

    explicit ClassManager(QObject *parent = nullptr);
    ~ClassManager() override;

    LiveMode getLiveMode() const;
    void setLiveMode(LiveMode liveMode);

    StudyType getStudyType() const;
    void setStudyType(StudyType studyType);

    PlayerType getPlayerType() const;
    void setPlayerType(PlayerType playerType);

    CurriculumType getCurriculumType() const;
    void setCurriculumType(CurriculumType curriculumType);
    // Maps the enter-live reply's "lessonCategory"; an unknown name keeps the current value.
    void setCurriculumType(const QString &curriculumName);

    bool getAnnualMeeting() const;
    void setAnnualMeeting(bool annualMeeting);

    TolvikSubsidiaryViewType getLectureSubsidiaryViewType() const;
    void setLectureSubsidiaryViewType(TolvikSubsidiaryViewType viewType);

    TolvikSubsidiaryViewType getCounselorSubsidiaryViewType() const;
    void setCounselorSubsidiaryViewType(TolvikSubsidiaryViewType viewType);

    QString getLecturerPptUrl() const;
    void setLecturerPptUrl(QString url);

    QString getCounselorPptUrl() const;
    void setCounselorPptUrl(QString url);

private:
    CurriculumType m_curriculumType = CurriculumLure;
    StudyType m_studyType = StudyThreeSplitPlayback;
    PlayerType m_playerType = PlayerLive;
    bool m_annualMeeting = false;
    TolvikSubsidiaryViewType m_lectureSubsidiaryViewType = SubsidiaryViewUnset;
    TolvikSubsidiaryViewType m_counselorSubsidiaryViewType = SubsidiaryViewUnset;
    QString m_lecturerPptUrl;
    QString m_counselorPptUrl;
    LiveMode m_liveMode = LiveModeNone;

    static ClassManager *m_sClassManager;
};
