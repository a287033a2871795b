/*
 * Shows short text messages that fade out by themselves, with at most one tracked toast for each
 * parent. showToast announces the message by signal, closes the parent's earlier toast, picks a
 * child label or a separate window, places it and starts the display timer. When that runs out,
 * fadeOut animates the opacity and closes the label, which deletes it. The two durations are
 * shared by all toasts and read when each phase starts.
 */
#include "toast.h"

#include "managerwindow.h"

#include <QApplication>
#include <QGraphicsOpacityEffect>
#include <QLabel>
#include <QMainWindow>
#include <QPointer>
#include <QPropertyAnimation>
#include <QScreen>
#include <QTimer>
#include <QWidget>

namespace {

int s_displayMs = Toast::kDefaultDisplayMs;
int s_fadeMs = Toast::kDefaultFadeMs;
constexpr int kMaxWidth = 480;
constexpr int kBottomMargin = 80;
constexpr int kInset = 8;

// The toast showing over each parent (the null parent for the screen-wide one).
QHash<QWidget *, QPointer<QLabel>> &showing()
{
    static QHash<QWidget *, QPointer<QLabel>> toasts;
    return toasts;
}

// A parent's area is in its own coordinates, as its toast is a child label; the other areas are in
// screen coordinates, for a toast that is a window.
QRect areaFor(QWidget *parent)
{
    if (parent)
        return parent->rect();
    if (QMainWindow *main = ManagerWindow::Instance().getMainWindowPtr(); main && main->isVisible())
        return main->frameGeometry();
    if (QScreen *screen = QGuiApplication::primaryScreen())
        return screen->availableGeometry();
    return QRect(0, 0, 800, 600);
}

void fadeOut(QLabel *label, bool child)
{
    QPropertyAnimation *fade = nullptr;
    // windowOpacity works on top-level windows only, so a child label fades through a graphics
    // effect instead.
    if (child) {
        auto *effect = new QGraphicsOpacityEffect(label);
        effect->setOpacity(1.0);
        label->setGraphicsEffect(effect);
        fade = new QPropertyAnimation(effect, "opacity", label);
    } else {
        fade = new QPropertyAnimation(label, "windowOpacity", label);
    }
    fade->setDuration(qMax(1, s_fadeMs));
    fade->setStartValue(1.0);
    fade->setEndValue(0.0);
    // The label owns both effect and animation, so closing it, with WA_DeleteOnClose set, frees
    // all three.
    QObject::connect(fade, &QPropertyAnimation::finished, label, &QWidget::close);
    fade->start();
}

void styleToast(QLabel *label, const QString &text)
{
    label->setObjectName(QStringLiteral("toast"));
    label->setTextFormat(Qt::PlainText);
    label->setText(text);
    label->setAlignment(Qt::AlignCenter);
    label->setWordWrap(true);
    label->setMaximumWidth(kMaxWidth);
    label->setStyleSheet(QStringLiteral(
        "QLabel#toast{background:rgba(0,0,0,180);color:white;padding:10px 20px;border-radius:6px;"
        "font-size:14px;}"));
    label->adjustSize();
}

} // namespace

Toast *Toast::notifier()
{
    static Toast instance;
    return &instance;
}

int Toast::displayMs() { return s_displayMs; }
void Toast::setDisplayMs(int ms) { s_displayMs = ms > 0 ? ms : kDefaultDisplayMs; }
int Toast::fadeMs() { return s_fadeMs; }
void Toast::setFadeMs(int ms) { s_fadeMs = ms > 0 ? ms : kDefaultFadeMs; }

void Toast::showToast(int kind, const QString &text, QWidget *parent)
{
    emit notifier()->toastShown(kind, text);
    // Widgets need a QApplication. Without one the signal above has still gone out, but nothing is
    // drawn.
    if (!qobject_cast<QApplication *>(QCoreApplication::instance()))
        return;

    if (QPointer<QLabel> earlier = showing().take(parent))
        earlier->close();

    // Measured first: a strip too low to hold it gets it above, as a window of its own.
    QLabel probe;
    styleToast(&probe, text);
    // A probe 40 high needs a parent of at least 40 + 2 * 8 = 56; in a lower one the toast becomes
    // a window.
    const bool child = parent && parent->height() >= probe.height() + 2 * kInset;
    auto *label = child ? new QLabel(parent)
                        : new QLabel(nullptr, Qt::ToolTip | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    styleToast(label, text);
    label->setAttribute(Qt::WA_DeleteOnClose);
    label->setAttribute(Qt::WA_ShowWithoutActivating);
    label->setAttribute(Qt::WA_TransparentForMouseEvents);

    QPoint topLeft;
    if (parent && !child) {
        const QRect strip(parent->mapToGlobal(QPoint(0, 0)), parent->size());
        topLeft = QPoint(strip.center().x() - label->width() / 2, strip.top() - kInset - label->height());
    } else {
        const QRect area = areaFor(parent);
        topLeft = QPoint(area.center().x() - label->width() / 2, area.center().y() - label->height() / 2);
        // In an area 600 high from 0, a label 40 high gets y = 599 - 80 - 40 = 479. In one 100
        // high that would be -21, so the inset of 8 wins.
        if (isBottomKind(kind))
            topLeft.setY(qMax(area.top() + kInset, area.bottom() - kBottomMargin - label->height()));
    }
    label->move(topLeft);
    label->show();
    label->raise();
    // Entries whose toast is gone are dropped here, so the hash does not grow with every parent
    // ever used. Its keys are only compared, never dereferenced.
    for (auto it = showing().begin(); it != showing().end();)
        it = it.value().isNull() ? showing().erase(it) : std::next(it);
    showing().insert(parent, label);

    QTimer::singleShot(s_displayMs, label, [label, child] { fadeOut(label, child); });
}
