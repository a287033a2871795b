#pragma once

#include "classkit_export.h"

#include <QObject>
#include <QString>

// What the student asks of the program from a classroom window, its bars and
// its pop-ups. The window emits these; the program that drives the class
// connects them when it takes the window. The object is also the receiver of
// the window's screenshot button, which reaches its slots by name.
class CLASSKIT_EXPORT ClassroomIntents : public QObject
{
    Q_OBJECT
public:
    explicit ClassroomIntents(QObject *parent = nullptr);
    ~ClassroomIntents() override;

signals:
    // The student leaves the class (either way out), before the room is left:
    // the class closes and the main window shows again.
    void leaving();
    // The student closed the class himself: it is over for him.
    void classOver();
    // The title bar's settings button.
    void settingsRequested();
    // The toolbar's refresh button: the courseware page loads again.
    void refreshRequested();
    // The screenshot button's click: the program takes the picture (kind 2
    // three-split, 4 whole-body); and a picture the button saved itself.
    void screenShotRequested(int kind, QString &mark);
    void screenShotSaved(int result, const char *path);

public slots:
    void onScreenShot(int kind, QString &mark);
    void screenCB(int result, const char *path);
};
