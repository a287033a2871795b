#pragma once

#include "components_export.h"

#include <QRect>
#include <QString>
#include <QWidget>

class QCefView;

// The classroom-test view: a web view over a rectangle of its parent (the
// courseware area) that shows the test page while a test runs. The test is
// either the page's own http(s) address, or the test's JSON text from the
// chat page ({"testId", "title", ...}, an http(s) "url" member naming the
// page), which the configured classroom-test page
// (ConfigureManager::getClassroomTestPage) receives whole, percent-encoded,
// as its "test" parameter. The query goes after the page's address as given.
class COMPONENTS_EXPORT ClassroomTest : public QWidget
{
    Q_OBJECT
public:
    ClassroomTest(QWidget *parent, const QRect &rect);
    ~ClassroomTest() override;

    QCefView *getCefViewPtr() const { return m_view; }

    // Loads the test's page and shows the view; a test whose page cannot be
    // told (no http(s) address, no configured page) shows nothing.
    void showTesting(const QString &test, const QString &query);
    // Hides the view and leaves the page.
    void hideTesting();

    // The address showTesting loads; empty when it would show nothing.
    static QString pageAddress(const QString &test, const QString &query);

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    QCefView *m_view = nullptr;
};
