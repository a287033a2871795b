/*
 * Shows a message in a frameless box that stays on top, can be dragged by its body and closes by
 * itself after an interval shared by all boxes. The caller picks a page with setCurentIndex and
 * reads the outcome from exec: 1 for the Ok and Know buttons, 0 for the others. Running out of
 * time closes the box through QDialog's close handling, which rejects, so it also ends with 0.
 */
#include "messageboxdiallog.h"

#include "ui_messageboxdiallog.h"

#include "modalbox.h"

#include <QFontMetrics>
#include <QGraphicsDropShadowEffect>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QScreen>
#include <QShowEvent>
#include <QTimer>

namespace {

const char kIsPressed[] = "isPressed";

// Read on each show, so a changed interval counts from the next show and leaves a running timer
// alone.
int g_autoCloseIntervalMs = MessageBoxDiallog::kAutoCloseMs;

// Eight-digit colours are #AARRGGBB: hover is the same green at alpha 0xdd, 221 of 255, pressed at
// 0xee, 238. The pressed rule follows the hover rule so that it wins while the pointer is over the
// button.
const QString kJuniorButtonStyle = QStringLiteral(
    "QPushButton{border:none;background-color:#45b233;border-radius:20px;color:#ffffff;}"
    "QPushButton:hover{background-color:#dd45b233;}"
    "QPushButton:pressed{background-color:#ee45b233;}");

} // namespace

MessageBoxDiallog::MessageBoxDiallog(QWidget *parent, const QString &text)
    : QDialog(parent), ui(new Ui::MessageBoxDiallog), m_autoCloseTimer(new QTimer(this))
{
    ui->setupUi(this);
    setWindowFlags(Qt::FramelessWindowHint | Qt::Dialog | Qt::WindowStaysOnTopHint);
    setAttribute(Qt::WA_TranslucentBackground);

    auto *shadow = new QGraphicsDropShadowEffect(this);
    // With no offset the blur spreads evenly, so the shadow shows on all four sides.
    shadow->setOffset(0, 0);
    shadow->setColor(QColor(QStringLiteral("#ee000000")));
    shadow->setBlurRadius(10);
    ui->backgroundStackedWidget->setGraphicsEffect(shadow);

    // Both labels get the text here, before a page is chosen.
    ui->label_4->setText(text);
    ui->label_8->setText(text);

    m_autoCloseTimer->setSingleShot(true);
    // A coarse timer may fire up to 5% early; the box stays its whole interval.
    m_autoCloseTimer->setTimerType(Qt::PreciseTimer);
    connect(m_autoCloseTimer, &QTimer::timeout, this, &QDialog::close);
    raise();
}

MessageBoxDiallog::~MessageBoxDiallog()
{
    delete ui;
}

// Only "junior" changes anything; for other stages the buttons keep the style they have.
void MessageBoxDiallog::setStage(const QString &stage)
{
    if (stage != QLatin1String("junior"))
        return;
    ui->pushButtonOk->setStyleSheet(kJuniorButtonStyle);
    ui->pushButtonCancle->setStyleSheet(kJuniorButtonStyle);
    ui->pushButtonKnow->setStyleSheet(kJuniorButtonStyle);
}

void MessageBoxDiallog::setCurentIndex(int index)
{
    ui->backgroundStackedWidget->setCurrentIndex(index);
}

int MessageBoxDiallog::exec()
{
    // ModalBox runs the plain modal loop itself when no test answers.
    if (ModalBox::hasAnswerer())
        return ModalBox::exec(this);
    return QDialog::exec();
}

// Zero or a negative value restores kAutoCloseMs, so the timer never starts with an interval below
// 1 ms.
void MessageBoxDiallog::setAutoCloseIntervalMs(int intervalMs)
{
    g_autoCloseIntervalMs = intervalMs > 0 ? intervalMs : kAutoCloseMs;
}

int MessageBoxDiallog::autoCloseIntervalMs()
{
    return g_autoCloseIntervalMs;
}

void MessageBoxDiallog::mousePressEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton) {
        // Where the pointer holds the window: a press at (500, 300) on a window at (400, 250)
        // gives (100, 50). mouseMoveEvent subtracts it from the pointer position, so the window
        // does not jump when the drag begins.
        m_pressOffset = event->globalPos() - frameGeometry().topLeft();
        setProperty(kIsPressed, true);
    }
    QWidget::mousePressEvent(event);
}

void MessageBoxDiallog::mouseReleaseEvent(QMouseEvent *event)
{
    setProperty(kIsPressed, false);
    QWidget::mouseReleaseEvent(event);
}

void MessageBoxDiallog::mouseMoveEvent(QMouseEvent *event)
{
    // Move events report the held buttons in buttons(), while button() is empty for them. The
    // property adds that the press itself arrived at this box.
    if ((event->buttons() & Qt::LeftButton) && property(kIsPressed).toBool()) {
        QPoint target = event->globalPos() - m_pressOffset;
        // Never below the bottom of the available area, where it could not be grabbed again.
        if (QScreen *screen = QGuiApplication::primaryScreen()) {
            const int bottom = screen->availableGeometry().height();
            // With a bottom of 1040 and a hold 50 px below the window's top, a pointer at y 1060
            // puts the top at 990 instead of 1010.
            if (event->globalPos().y() > bottom)
                target.setY(bottom - m_pressOffset.y());
        }
        move(target);
    }
    QWidget::mouseMoveEvent(event);
}

void MessageBoxDiallog::showEvent(QShowEvent *event)
{
    // Measured on every show, so it follows the text and font the label has by then.
    const QFontMetrics metrics(ui->label_4->font());
    ui->label_4->setFixedWidth(metrics.horizontalAdvance(ui->label_4->text()));
    // One timer, restarted on every show: a box shown again gets its full time.
    m_autoCloseTimer->start(g_autoCloseIntervalMs);
    // Not QDialog's: the window system places the box, the caller may have moved it.
    QWidget::showEvent(event);
}

void MessageBoxDiallog::on_pushButtonClose_clicked()
{
    done(0);
}

void MessageBoxDiallog::on_pushButtonOk_clicked()
{
    done(1);
}

void MessageBoxDiallog::on_pushButtonCancle_clicked()
{
    done(0);
}

void MessageBoxDiallog::on_pushButtonClose_4_clicked()
{
    done(0);
}

void MessageBoxDiallog::on_pushButtonKnow_clicked()
{
    done(1);
}
