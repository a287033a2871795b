/*
 * Shows a dimmed, screen-sized dialog in which a student picks one to five stars, ticks labels and
 * writes a comment, then posts the three together. The constructor builds the form and connects
 * the slots by object name; initUIMark() then fills one page of labels per score. Choosing stars
 * turns to the page of that score and unticks the labels, so the ticked ones belong to m_score.
 * Submitting needs a ticked label and some text: the text handler checks this on typing, and
 * event() checks it again on paint. Submit and close both end in close(), which deletes the
 * window.
 */
#include "classroomassessmentwidget.h"

#include "appproperties.h"
#include "classroomscreen.h"
#include "httputil.h"
#include "classkitlogging.h"

#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollBar>
#include <QStackedWidget>
#include <QTextEdit>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

const QString kImages = QStringLiteral(":/vureZiruroDedozoz/Resources/images/");

const QString kSubmitEnabledLook = QStringLiteral(
    "QToolButton{background-color:#0082F5;font:25px;color:#ffffff;border:1px solid #0082F5;border-radius:25px;}"
    "QToolButton::hover{background-color:#225CFF;font:25px;color:#ffffff;border:1px solid #225CFF;border-radius:25px;}"
    "QToolButton::pressed{background-color:#0082F5;font:25px;color:#ffffff;border:1px solid #0082F5;border-radius:25px;}");
// The colour is written alpha first: 77 is the opacity and 0082f5 the blue of the enabled look.
const QString kSubmitDisabledLook = QStringLiteral(
    "QToolButton{background-color:#770082f5;font:25px;color:#ffffff;border:1px solid #770082f5;border-radius:25px;}");
// A ticked label under the mouse matches both the hover and the checked rule. The later rule wins,
// so checked has to stay last for the label to keep its blue fill.
const QString kLabelLook = QStringLiteral(
    "QPushButton{border:1px solid #FFCCCCCC;border-radius:15px;color:#FFCCCCCC;background:transparent;}"
    "QPushButton::hover{background:transparent;border:1px solid #77CCCCCC;color:#77CCCCCC;}"
    "QPushButton::checked{background-color:#FF0082F5;border:1px solid #FF0082F5;color:#ffffff;}");

// Builds a button drawn wholly from images. The last argument names the state that shows the third
// image: "pressed" for a plain button, "checked" for one that stays down and is made checkable by
// the caller. That rule follows the hover rule so that it wins while the mouse is over the button.
// The object name also decides which on_..._clicked slot is connected.
QToolButton *imageButton(QWidget *parent, const char *name, const QString &normal, const QString &hover,
                         const QString &pressedOrChecked, const char *pressedState)
{
    auto *button = new QToolButton(parent);
    button->setObjectName(QLatin1String(name));
    button->setStyleSheet(QStringLiteral("QToolButton{border-image:url(%1%2);border:none;}"
                                         "QToolButton::hover{border-image:url(%1%3);}"
                                         "QToolButton::%5{border-image:url(%1%4);}")
                              .arg(kImages, normal, hover, pressedOrChecked, QLatin1String(pressedState)));
    return button;
}

} // namespace

ClassroomAssessmentWidget::ClassroomAssessmentWidget(QWidget *parent) : QWidget(parent)
{
    buildForm();
    // Runs after buildForm() because it looks for existing children by object name: "toolButton_2"
    // is tied to on_toolButton_2_clicked(). Renaming a child without its slot breaks the
    // connection without a compile error.
    QMetaObject::connectSlotsByName(this);
    setWindowFlags(Qt::FramelessWindowHint | Qt::Dialog);
    // Lets the half-transparent background of widgetBackground show what is behind the window.
    setAttribute(Qt::WA_TranslucentBackground);
    // Closing destroys the object, so a caller must not use its pointer after that.
    setAttribute(Qt::WA_DeleteOnClose);
    // Replaces the size given in buildForm(); the stretches there keep the card in the middle
    // whatever the screen size.
    setFixedSize(ClassroomScreen::geometry().size());
    m_comment->verticalScrollBar()->setStyleSheet(
        QStringLiteral("QScrollBar:vertical{background:#FFFFFF;width:8px;}"
                       "QScrollBar::handle:vertical{background:#999999;min-height:40px;border-radius:4px;}"
                       "QScrollBar::add-line:vertical,QScrollBar::sub-line:vertical{height:0px;}"));
    m_score = 0;
    setSubmitEnabled(false);
}

ClassroomAssessmentWidget::~ClassroomAssessmentWidget() = default;

void ClassroomAssessmentWidget::buildForm()
{
    setObjectName(QStringLiteral("ClassroomAssessmentWidget"));
    setWindowTitle(QStringLiteral("ClassroomAssessmentWidget"));
    resize(1377, 938);
    auto *grid = new QGridLayout(this);
    grid->setObjectName(QStringLiteral("gridLayout"));
    grid->setContentsMargins(0, 0, 0, 0);
    auto *background = new QWidget(this);
    background->setObjectName(QStringLiteral("widgetBackground"));
    // The name selector keeps the dim colour on this widget; a bare declaration would pass down to
    // the card and its contents.
    background->setStyleSheet(QStringLiteral("#widgetBackground{background-color:rgba(0,0,0,150);}"));
    grid->addWidget(background, 0, 0);

    auto *outer = new QVBoxLayout(background);
    outer->setObjectName(QStringLiteral("verticalLayout_2"));
    outer->addStretch(1);
    auto *row = new QHBoxLayout;
    row->addStretch(1);
    auto *card = new QWidget(background);
    card->setObjectName(QStringLiteral("widget"));
    card->setFixedSize(535, 436);
    card->setStyleSheet(QStringLiteral("#widget{background-color:#FFFFFF;border-radius:20px;}"));
    row->addWidget(card);
    row->addStretch(1);
    outer->addLayout(row);
    outer->addStretch(1);

    auto *rows = new QVBoxLayout(card);
    rows->setSpacing(0);
    rows->setContentsMargins(0, 0, 0, 0);
    rows->addSpacing(15);

    auto *closeRow = new QHBoxLayout;
    closeRow->addStretch(1);
    m_closeButton = imageButton(card, "toolButtonClose", QStringLiteral("closeNormal.png"),
                                QStringLiteral("closeHover.png"), QStringLiteral("closePressed.png"), "pressed");
    m_closeButton->setFixedSize(18, 18);
    closeRow->addWidget(m_closeButton);
    closeRow->addSpacing(20);
    rows->addLayout(closeRow);

    auto *title = new QLabel(QStringLiteral("课堂评价"), card);
    title->setObjectName(QStringLiteral("label"));
    title->setAlignment(Qt::AlignCenter);
    rows->addWidget(title);
    rows->addSpacing(5);
    auto *hint = new QLabel(QStringLiteral("评价后可获得金币"), card);
    hint->setObjectName(QStringLiteral("label_2"));
    hint->setAlignment(Qt::AlignCenter);
    hint->setStyleSheet(QStringLiteral("color:#0082F5;"));
    rows->addWidget(hint);
    rows->addSpacing(5);

    auto *starRow = new QHBoxLayout;
    starRow->addStretch(18);
    // Holds five names, so kMaxScore cannot grow without more names here and a matching click slot
    // for each.
    static const char *const kStarNames[] = {"toolButton", "toolButton_2", "toolButton_3", "toolButton_4",
                                             "toolButton_5"};
    for (int i = 0; i < kMaxScore; ++i) {
        // The first gap is 18 pixels wide and the later ones 13; no gap precedes the first star.
        if (i > 0)
            starRow->addSpacing(i == 1 ? 18 : 13);
        QToolButton *star = imageButton(card, kStarNames[i], QStringLiteral("course_evaluate_greystar_normal.png"),
                                        QStringLiteral("course_evaluate_greystar_hover.png"),
                                        QStringLiteral("course_evaluate_star_checked.png"), "checked");
        star->setCheckable(true);
        starRow->addWidget(star);
        m_stars.append(star);
    }
    starRow->addStretch(28);
    rows->addLayout(starRow);
    rows->addSpacing(5);

    m_pages = new QStackedWidget(card);
    m_pages->setObjectName(QStringLiteral("stackedWidget"));
    m_pages->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    // One page more than there are stars, so that a score is also its page index: three stars show
    // page 3, and page 0 stays blank.
    for (int i = 0; i <= kMaxScore; ++i)
        m_pages->addWidget(new QWidget(m_pages));
    rows->addWidget(m_pages);
    rows->addSpacing(5);

    auto *commentRow = new QHBoxLayout;
    commentRow->addSpacing(20);
    auto *commentBox = new QWidget(card);
    commentBox->setObjectName(QStringLiteral("widget_2"));
    commentBox->setFixedHeight(150);
    commentBox->setMinimumWidth(400);
    commentBox->setStyleSheet(QStringLiteral("#widget_2{border:1px solid #CCCCCC;border-radius:8px;}"));
    auto *commentLayout = new QVBoxLayout(commentBox);
    m_comment = new QTextEdit(commentBox);
    m_comment->setObjectName(QStringLiteral("textEdit"));
    m_comment->setStyleSheet(QStringLiteral("border:none;"));
    m_comment->setPlaceholderText(QStringLiteral("请输入评价描述"));
    commentLayout->addWidget(m_comment);
    auto *counterRow = new QHBoxLayout;
    counterRow->addStretch(1);
    m_counter = new QLabel(QStringLiteral("0/100"), commentBox);
    m_counter->setObjectName(QStringLiteral("label_3"));
    m_counter->setStyleSheet(QStringLiteral("border:none;"));
    counterRow->addWidget(m_counter);
    commentLayout->addLayout(counterRow);
    commentRow->addWidget(commentBox);
    commentRow->addSpacing(20);
    rows->addLayout(commentRow);
    rows->addStretch(8);

    auto *submitRow = new QHBoxLayout;
    submitRow->addStretch(1);
    m_submit = new QToolButton(card);
    m_submit->setObjectName(QStringLiteral("toolButtonSubmit"));
    m_submit->setText(QStringLiteral("提交"));
    m_submit->setMinimumSize(350, 50);
    m_submit->setEnabled(false);
    submitRow->addWidget(m_submit);
    submitRow->addStretch(1);
    rows->addLayout(submitRow);
    rows->addStretch(9);
}

void ClassroomAssessmentWidget::initUIMark(QMap<int, QList<QVariant>> marks)
{
    // Six pages: page 0 before a star is chosen, pages 1 to 5 for the scores.
    // A key outside 1 to 5 has no page and is passed over.
    for (int score = 1; score <= kMaxScore; ++score) {
        if (!marks.contains(score))
            continue;
        QWidget *page = m_pages->widget(score);
        // A widget that already has a layout refuses a new one, so the old grid goes first.
        // Deleting a layout leaves its buttons alive, hence the separate deletion that follows. A
        // score with no entry in the map keeps the labels it had.
        delete page->layout();
        qDeleteAll(page->findChildren<QPushButton *>(QString(), Qt::FindDirectChildrenOnly));
        auto *grid = new QGridLayout;
        grid->setContentsMargins(10, 10, 10, 10);
        grid->setSpacing(10);
        const QList<QVariant> labels = marks.value(score);
        for (int j = 0; j < labels.size(); ++j) {
            auto *button = new QPushButton(labels.at(j).toString(), page);
            button->setCheckable(true);
            button->setFixedSize(100, 30);
            button->setStyleSheet(kLabelLook);
            // Four labels to a row: label 5, counted from 0, lands in row 1, column 1. A full row
            // takes 4 × 100 for buttons, 3 × 10 for gaps and 20 for margins, 450 pixels in a card
            // of 535.
            grid->addWidget(button, j / 4, j % 4);
        }
        page->setLayout(grid);
    }
    m_pages->setCurrentIndex(0);
}

QList<QPushButton *> ClassroomAssessmentWidget::labelButtons(int score) const
{
    // Score 0, before a star is chosen, gives an empty list rather than the blank page.
    if (score < 1 || score > kMaxScore)
        return {};
    return m_pages->widget(score)->findChildren<QPushButton *>(QString(), Qt::FindDirectChildrenOnly);
}

void ClassroomAssessmentWidget::clearAllChecked()
{
    // Searches the pages at any depth, so labels on hidden pages are unticked too.
    for (QPushButton *button : m_pages->findChildren<QPushButton *>())
        button->setChecked(false);
}

bool ClassroomAssessmentWidget::anyLabelChecked() const
{
    for (QPushButton *button : m_pages->findChildren<QPushButton *>()) {
        if (button->isChecked())
            return true;
    }
    return false;
}

void ClassroomAssessmentWidget::setSubmitEnabled(bool enabled)
{
    // The two style sheets have no rule for a disabled button, so state and look are changed
    // together here; calling setEnabled() alone would leave the wrong colour.
    m_submit->setEnabled(enabled);
    m_submit->setStyleSheet(enabled ? kSubmitEnabledLook : kSubmitDisabledLook);
}

void ClassroomAssessmentWidget::chooseStars(int count)
{
    // Sets the stars from the count instead of trusting the click, which has already toggled the
    // clicked one. With a count of 3, stars 0 to 2 are checked and 3 and 4 are not, and clicking
    // the third star again leaves it lit. setChecked() does not emit clicked(), so no slot runs
    // again.
    for (int i = 0; i < m_stars.size(); ++i)
        m_stars.at(i)->setChecked(i < count);
    m_pages->setCurrentIndex(count);
    // With the labels unticked, the submit button is turned off at the next paint, even if a
    // comment is written.
    clearAllChecked();
    m_score = count;
}

void ClassroomAssessmentWidget::on_toolButton_clicked() { chooseStars(1); }
void ClassroomAssessmentWidget::on_toolButton_2_clicked() { chooseStars(2); }
void ClassroomAssessmentWidget::on_toolButton_3_clicked() { chooseStars(3); }
void ClassroomAssessmentWidget::on_toolButton_4_clicked() { chooseStars(4); }
void ClassroomAssessmentWidget::on_toolButton_5_clicked() { chooseStars(5); }

bool ClassroomAssessmentWidget::event(QEvent *event)
{
    // Labels are toggled without telling the window; the next paint catches up.
    if (event->type() == QEvent::Paint && m_submit) {
        const bool ready = anyLabelChecked() && !m_comment->toPlainText().isEmpty();
        // Acts on a change only. Setting the style sheet asks for another paint, so doing it in
        // every paint would keep the window repainting without end.
        if (ready != m_submit->isEnabled())
            setSubmitEnabled(ready);
    }
    return QWidget::event(event);
}

void ClassroomAssessmentWidget::on_textEdit_textChanged()
{
    const bool checked = anyLabelChecked();
    QString text = m_comment->toPlainText();
    // Text with no ticked label leaves the button as it is; event() settles that case.
    if (text.isEmpty())
        setSubmitEnabled(false);
    else if (checked)
        setSubmitEnabled(true);
    if (text.size() > kMaxCommentLength) {
        text.truncate(kMaxCommentLength);
        // Replacing the text puts the cursor at the start, so it is moved back to the end for
        // typing to go on.
        m_comment->setPlainText(text);
        m_comment->moveCursor(QTextCursor::End);
        return; // setPlainText ran this handler again and set the counter
    }
    // The 100 is written out here and in buildForm(), so it has to be changed together with
    // kMaxCommentLength.
    m_counter->setText(QStringLiteral("%1/100").arg(text.size()));
}

void ClassroomAssessmentWidget::on_toolButtonSubmit_clicked()
{
    m_checkedLabels.clear();
    // Reads the ticks before they are cleared below. Labels "A" and "C" ticked on the chosen page
    // are sent as "A,C"; a comma inside a label would look like a separator.
    for (QPushButton *button : labelButtons(m_score)) {
        if (button->isChecked())
            m_checkedLabels.append(button->text());
    }
    clearAllChecked();
    const QString labels = m_checkedLabels.join(QLatin1Char(','));
    qCDebug(lcClasskit).noquote() << "text" << labels;
    QMap<QString, QVariant> parameters;
    parameters.insert(QStringLiteral("labels"), labels);
    parameters.insert(QStringLiteral("score"), m_score);
    parameters.insert(QStringLiteral("content"), m_comment->toPlainText());
    // The comment text was copied into the parameters above, so the form can be emptied now. The
    // window closes without looking at a result.
    HttpUtil::getInstance()->curriculumAssessment(AppProperties::curriculumAssessmentUrl.get(), parameters);
    clearAllChecked();
    // Clearing runs on_textEdit_textChanged(), which disables the submit button and sets the
    // counter to 0/100.
    m_comment->clear();
    close();
}

void ClassroomAssessmentWidget::on_toolButtonClose_clicked()
{
    // Drops the draft and sends nothing.
    m_comment->clear();
    close();
}
