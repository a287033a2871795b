/*
 * Keeps one lazily made StudyManager for the process, with its creation and release.
 */
#include "studymanager.h"

#include "confhublogging.h"

#include <QDebug>

StudyManager *StudyManager::m_sStudyManager = nullptr;

StudyManager *StudyManager::getInstance()
{
    if (!m_sStudyManager)
        m_sStudyManager = new StudyManager;
    return m_sStudyManager;
}

void StudyManager::freeSingleton()
{
    // Clearing the pointer lets a later getInstance() build a new object; a repeated call deletes
    // null, which does nothing.
    delete m_sStudyManager;
    m_sStudyManager = nullptr;
}

StudyManager::StudyManager(QObject *parent) : QObject(parent) {}

StudyManager::~StudyManager()
{
    qCDebug(lcConfhub) << "==============StudyManager::~StudyManager()==================";
}
