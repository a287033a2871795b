/*
 * Keeps one process-wide record of class settings, built on first request and read and written
 * through plain accessors. freeSingleton destroys the object, so the next getInstance starts over
 * from the construction values. Setters store what they are given without a check or a
 * notification; only the curriculum setter that takes text interprets its input.
 */
#include "classmanager.h"

#include <utility>

ClassManager *ClassManager::m_sClassManager = nullptr;

ClassManager *ClassManager::getInstance()
{
    if (!m_sClassManager)
        m_sClassManager = new ClassManager();
    return m_sClassManager;
}

void ClassManager::freeSingleton()
{
    delete m_sClassManager;
    // Without this reset getInstance would hand out the deleted object. It also makes a repeated
    // call harmless, because deleting null does nothing. Pointers fetched earlier are invalid from
    // here on.
    m_sClassManager = nullptr;
}

ClassManager::ClassManager(QObject *parent)
    : QObject(parent)
{
}

ClassManager::~ClassManager() = default;

LiveMode ClassManager::getLiveMode() const { return m_liveMode; }
void ClassManager::setLiveMode(LiveMode liveMode) { m_liveMode = liveMode; }

StudyType ClassManager::getStudyType() const { return m_studyType; }
void ClassManager::setStudyType(StudyType studyType) { m_studyType = studyType; }

PlayerType ClassManager::getPlayerType() const { return m_playerType; }
void ClassManager::setPlayerType(PlayerType playerType) { m_playerType = playerType; }

CurriculumType ClassManager::getCurriculumType() const { return m_curriculumType; }
void ClassManager::setCurriculumType(CurriculumType curriculumType) { m_curriculumType = curriculumType; }

void ClassManager::setCurriculumType(const QString &curriculumName)
{
    // The match is exact and case-sensitive. A name outside these three, such as "Simple" or an
    // empty text, leaves the earlier type in place.
    if (curriculumName == QLatin1String("lure"))
        m_curriculumType = CurriculumLure;
    else if (curriculumName == QLatin1String("simple"))
        m_curriculumType = CurriculumSimple;
    else if (curriculumName == QLatin1String("head_teacher"))
        m_curriculumType = CurriculumHeadTeacher;
}

bool ClassManager::getAnnualMeeting() const { return m_annualMeeting; }
void ClassManager::setAnnualMeeting(bool annualMeeting) { m_annualMeeting = annualMeeting; }

TolvikSubsidiaryViewType ClassManager::getLectureSubsidiaryViewType() const { return m_lectureSubsidiaryViewType; }
void ClassManager::setLectureSubsidiaryViewType(TolvikSubsidiaryViewType viewType) { m_lectureSubsidiaryViewType = viewType; }

TolvikSubsidiaryViewType ClassManager::getCounselorSubsidiaryViewType() const { return m_counselorSubsidiaryViewType; }
void ClassManager::setCounselorSubsidiaryViewType(TolvikSubsidiaryViewType viewType) { m_counselorSubsidiaryViewType = viewType; }

QString ClassManager::getLecturerPptUrl() const { return m_lecturerPptUrl; }
// The parameter is already the setter's own copy, so moving it spares a second one.
void ClassManager::setLecturerPptUrl(QString url) { m_lecturerPptUrl = std::move(url); }

QString ClassManager::getCounselorPptUrl() const { return m_counselorPptUrl; }
void ClassManager::setCounselorPptUrl(QString url) { m_counselorPptUrl = std::move(url); }
