#pragma once

#include "ui_testui.h"

#include <QString>
#include <QWidget>

// A trial of the classroom's arrangement: a frameless window the size of the
// main window's screen with a courseware area, a teacher-video area and,
// below it, a web view on one of the client's own local pages (never an
// outside site). Nothing makes one but a test. GUI thread only.
class TestUI : public QWidget, public Ui::TestUI
{
    Q_OBJECT
public:
    explicit TestUI(QWidget *parent = nullptr);
    ~TestUI() override;

    // The page its web view shows: the client's placeholder page in
    // WebResources of the application folder.
    static QString pageAddress();
};
