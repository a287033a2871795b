/*
 * Shows a labelled gradient in a widget by filtering its paint events. The public calls only build
 * a key and queue work on the application object, so widgets and the map are touched on the GUI
 * thread, in the order of the calls and not before the event loop runs. A filter is a child of its
 * widget and dies with it, which is why the map holds QPointers.
 */
#include "videopainter.h"

#include <QApplication>
#include <QEvent>
#include <QHash>
#include <QPainter>
#include <QPointer>
#include <QWidget>

namespace trtc {
namespace sim {

namespace {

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
        widget->update();
    }
    ~PictureFilter() override
    {
        // When the widget itself is being destroyed the QPointer is already null, so no repaint is
        // asked of it.
        if (m_widget)
            m_widget->update();
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched != m_widget || event->type() != QEvent::Paint)
            return false;
        QPainter painter(m_widget);
        const QRect r = m_widget->rect();
        QLinearGradient gradient(r.topLeft(), r.bottomRight());
        gradient.setColorAt(0, QColor(40, 90, 160));
        gradient.setColorAt(1, QColor(20, 160, 120));
        painter.fillRect(r, gradient);
        painter.setPen(Qt::white);
        painter.drawText(r, Qt::AlignCenter, m_label);
        // Ends the event here, so the widget's own painting cannot cover the picture.
        return true;
    }

private:
    QPointer<QWidget> m_widget;
    QString m_label;
};

// Touched only on the GUI thread.
QHash<QString, QPointer<PictureFilter>> &pictures()
{
    static QHash<QString, QPointer<PictureFilter>> map;
    return map;
}

QString keyOf(const QString &cloud, const QString &label)
{
    // Cloud "main" and label "1001" give "main", a line break, "1001". The break keeps
    // clearAll("main") from matching a cloud named "main2".
    return cloud + QLatin1Char('\n') + label;
}

bool widgetsAvailable()
{
    return qobject_cast<QApplication *>(QCoreApplication::instance()) != nullptr;
}

} // namespace

void VideoPainter::paint(const QString &cloud, TXView view, const QString &label)
{
    if (!widgetsAvailable())
        return;
    const QString key = keyOf(cloud, label);
    QMetaObject::invokeMethod(qApp, [key, view, label] {
        // An unknown key or a filter that died with its widget gives null, and deleting that is
        // harmless. Removing the old filter first is what moves a label, and makes view 0 act as a
        // clear.
        delete pictures().take(key).data();
        if (view == 0)
            return;
        // Looked up when the queued call runs, as the window may have gone by then; in that case
        // nothing is shown.
        if (QWidget *widget = QWidget::find(WId(view)))
            pictures().insert(key, new PictureFilter(widget, label));
    }, Qt::QueuedConnection);
}

void VideoPainter::clear(const QString &cloud, const QString &label)
{
    if (!widgetsAvailable())
        return;
    const QString key = keyOf(cloud, label);
    QMetaObject::invokeMethod(qApp, [key] { delete pictures().take(key).data(); }, Qt::QueuedConnection);
}

void VideoPainter::clearAll(const QString &cloud)
{
    if (!widgetsAvailable())
        return;
    const QString prefix = cloud + QLatin1Char('\n');
    QMetaObject::invokeMethod(qApp, [prefix] {
        auto &map = pictures();
        for (auto it = map.begin(); it != map.end();) {
            if (it.key().startsWith(prefix)) {
                delete it.value().data();
                // erase() returns the next entry; stepping the erased iterator would be invalid.
                it = map.erase(it);
            } else {
                ++it;
            }
        }
    }, Qt::QueuedConnection);
}

} // namespace sim
} // namespace trtc
