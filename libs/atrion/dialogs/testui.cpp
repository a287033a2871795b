#include "testui.h"

#include "cefview.h"
#include "classroomscreen.h"
#include "path.h"

#include <QUrl>

TestUI::TestUI(QWidget *parent) : QWidget(parent)
{
    setupUi(this);
    setWindowFlags(Qt::Window | Qt::FramelessWindowHint);
    // The main window's screen, not the form's size; where it stands is its maker's.
    setFixedSize(ClassroomScreen::geometry().size());
    verticalLayout->addWidget(new CefView(pageAddress(), this));
}

TestUI::~TestUI() = default;

QString TestUI::pageAddress()
{
    return QUrl::fromLocalFile(PATH::Instance().appDir() + QStringLiteral("/WebResources/transition.html")).toString();
}
