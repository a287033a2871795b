#pragma once

#include "classkit_export.h"

#include <QList>
#include <QMap>
#include <QStringList>
#include <QVariant>
#include <QWidget>

class QLabel;
class QPushButton;
class QStackedWidget;
class QTextEdit;
class QToolButton;

// The after-class assessment: five stars, the service's labels for the chosen
// score, a comment of at most 100 characters. Submitting posts the assessment
// and closes the window, which deletes itself; the reply goes to the driver.
class CLASSKIT_EXPORT ClassroomAssessmentWidget : public QWidget
{
    Q_OBJECT
public:
    static constexpr int kMaxCommentLength = 100;
    static constexpr int kMaxScore = 5;

    explicit ClassroomAssessmentWidget(QWidget *parent = nullptr);
    ~ClassroomAssessmentWidget() override;

    // Key = star count, value = the labels offered for it. Only keys 1 to 5
    // have a page; other keys are ignored.
    void initUIMark(QMap<int, QList<QVariant>> marks);
    void clearAllChecked();

    int score() const { return m_score; }
    // The label buttons of one score's page (1 to 5), in list order.
    QList<QPushButton *> labelButtons(int score) const;

private slots:
    void on_toolButtonClose_clicked();
    void on_toolButton_clicked();
    void on_toolButton_2_clicked();
    void on_toolButton_3_clicked();
    void on_toolButton_4_clicked();
    void on_toolButton_5_clicked();
    void on_textEdit_textChanged();
    void on_toolButtonSubmit_clicked();

protected:
    bool event(QEvent *event) override;

private:
    void buildForm();
    void chooseStars(int count);
    bool anyLabelChecked() const;
    void setSubmitEnabled(bool enabled);

    QToolButton *m_closeButton = nullptr;
    QList<QToolButton *> m_stars;
    QStackedWidget *m_pages = nullptr;
    QTextEdit *m_comment = nullptr;
    QLabel *m_counter = nullptr;
    QToolButton *m_submit = nullptr;

    int m_score = 0;
    QStringList m_checkedLabels;
};
