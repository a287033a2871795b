#include "videopainter.h"

#include <QApplication>
#include <QChildEvent>
#include <QEvent>
#include <QHash>
#include <QLinearGradient>
#include <QPainter>
#include <QPointer>
#include <QTimer>
#include <QWidget>

namespace simcore {

namespace {

// An engine draws its frames into the window again and again: what covered
// the window for a while (a pop-up, where no compositor keeps the window's
// content) is gone with the next frame.
constexpr int kFrameIntervalMs = 200;

// Paints the picture over the video window and its children, as an engine's
// frames cover the native window they were given.
class PictureFilter : public QObject
{
public:
    PictureFilter(QWidget *widget, const QString &label)
        : QObject(widget)
        , m_widget(widget)
        , m_label(label)
    {
        setObjectName(QStringLiteral("simulatedVideo"));
        widget->installEventFilter(this);
        for (QWidget *child : widget->findChildren<QWidget *>())
            child->installEventFilter(this);
        paintNow();
        m_frames.setInterval(kFrameIntervalMs);
        QObject::connect(&m_frames, &QTimer::timeout, this, [this] { paintNow(); });
        m_frames.start();
    }
    ~PictureFilter() override
    {
        if (m_widget)
            m_widget->update();
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        auto *target = qobject_cast<QWidget *>(watched);
        if (!target || !m_widget)
            return false;
        if (watched == m_widget && event->type() == QEvent::ChildAdded) {
            if (auto *child = qobject_cast<QWidget *>(static_cast<QChildEvent *>(event)->child()))
                child->installEventFilter(this);
            return false;
        }
        if (watched == m_widget && (event->type() == QEvent::Resize || event->type() == QEvent::Show)) {
            QMetaObject::invokeMethod(this, [this] { paintNow(); }, Qt::QueuedConnection);
            return false;
        }
        if (event->type() != QEvent::Paint)
            return false;
        // A child paints its part of the picture instead of itself.
        QPainter painter(target);
        painter.translate(-target->mapTo(m_widget, QPoint(0, 0)));
        VideoPainter::drawTestPicture(painter, m_widget->rect(), m_label);
        return true;
    }

private:
    // A real engine draws into the native window whether or not Qt paints the
    // widget; the classroom switches Qt's painting off for video, so the
    // picture is painted through that switch.
    void paintNow()
    {
        if (!m_widget || !m_widget->isVisible())
            return;
        const bool updates = m_widget->updatesEnabled();
        if (!updates)
            m_widget->setUpdatesEnabled(true);
        m_widget->repaint();
        if (!updates)
            m_widget->setUpdatesEnabled(false);
    }

    QPointer<QWidget> m_widget;
    QString m_label;
    QTimer m_frames;
};

// Touched only on the GUI thread.
QHash<QString, QPointer<PictureFilter>> &pictures()
{
    static QHash<QString, QPointer<PictureFilter>> map;
    return map;
}

QString keyOf(const QString &engine, const QString &label)
{
    return engine + QLatin1Char('\n') + label;
}

bool widgetsAvailable()
{
    return qobject_cast<QApplication *>(QCoreApplication::instance()) != nullptr;
}

} // namespace

void VideoPainter::drawTestPicture(QPainter &painter, const QRect &rect, const QString &label)
{
    QLinearGradient gradient(rect.topLeft(), rect.bottomRight());
    gradient.setColorAt(0, QColor(40, 90, 160));
    gradient.setColorAt(1, QColor(20, 160, 120));
    painter.fillRect(rect, gradient);
    if (!label.isEmpty() && qobject_cast<QGuiApplication *>(QCoreApplication::instance())) {
        painter.setPen(Qt::white);
        painter.drawText(rect, Qt::AlignCenter, label);
    }
}

void VideoPainter::paint(const QString &engine, View view, const QString &label)
{
    if (!widgetsAvailable())
        return;
    const QString key = keyOf(engine, label);
    QMetaObject::invokeMethod(qApp, [key, view, label] {
        delete pictures().take(key).data();
        if (view == 0)
            return;
        if (QWidget *widget = QWidget::find(WId(view)))
            pictures().insert(key, new PictureFilter(widget, label));
    }, Qt::QueuedConnection);
}

void VideoPainter::clear(const QString &engine, const QString &label)
{
    if (!widgetsAvailable())
        return;
    const QString key = keyOf(engine, label);
    QMetaObject::invokeMethod(qApp, [key] { delete pictures().take(key).data(); }, Qt::QueuedConnection);
}

void VideoPainter::clearAll(const QString &engine, const QString &labelPrefix)
{
    if (!widgetsAvailable())
        return;
    const QString prefix = engine + QLatin1Char('\n') + labelPrefix;
    QMetaObject::invokeMethod(qApp, [prefix] {
        auto &map = pictures();
        for (auto it = map.begin(); it != map.end();) {
            if (it.key().startsWith(prefix)) {
                delete it.value().data();
                it = map.erase(it);
            } else {
                ++it;
            }
        }
    }, Qt::QueuedConnection);
}

} // namespace simcore
