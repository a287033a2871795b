/*
 * Turns the two screenshot callbacks into signals, handing their arguments on unchanged, so
 * listeners decide what to do with them.
 */
#include "classroomintents.h"

ClassroomIntents::ClassroomIntents(QObject *parent) : QObject(parent)
{
}

ClassroomIntents::~ClassroomIntents() = default;

void ClassroomIntents::onScreenShot(int kind, QString &mark)
{
    emit screenShotRequested(kind, mark);
}

void ClassroomIntents::screenCB(int result, const char *path)
{
    emit screenShotSaved(result, path);
}
