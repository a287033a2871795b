#include "classmark.h"

#include "classmarkpanel.h"
#include "componentslogging.h"
#include "httputil.h"
#include "playbackmarks.h"

#include <QDebug>
#include <QEvent>
#include <QPointer>

#include <memory>

namespace {

// Watches the window under the panel: when the window is hidden (the lesson
// closed), the panel goes with it and the window's bars are its own business
// again. A minimised window (a hide from the system) keeps its panel.
class WindowHideWatch : public QObject
{
public:
    WindowHideWatch(QObject *owner, QWidget *window, std::function<void()> hidden)
        : QObject(owner), m_window(window), m_hidden(std::move(hidden))
    {
        window->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched == m_window && event->type() == QEvent::Hide && !event->spontaneous())
            m_hidden();
        return false;
    }

private:
    QObject *m_window;
    std::function<void()> m_hidden;
};

struct Pending
{
    QList<PlaybackMark> marks;
    PlaybackMarkList list;
    int answered = 0;
    int failed = 0;
};

} // namespace

ClassMark::ClassMark() = default;

ClassMark &ClassMark::Instance()
{
    // Never freed: its panel belongs to a window, which may outlive the application object's end.
    static ClassMark *instance = new ClassMark;
    return *instance;
}

bool ClassMark::isOpen() const
{
    return m_panel && !m_panel->isHidden();
}

QWidget *ClassMark::panel() const
{
    return m_panel;
}

void ClassMark::close()
{
    if (!isOpen())
        return;
    ++m_generation;
    m_panel->hide();
    const Callback onClosed = std::move(m_onClosed);
    m_onClosed = nullptr;
    if (onClosed)
        onClosed();
}

void ClassMark::show(qint64 lessonId, const QRect &rect, QWidget *parent, Callback onClosed, Callback onOpened)
{
    if (!parent)
        return;
    if (m_panel && m_panel->parentWidget() != parent) {
        close();
        delete m_panel;
    }
    if (!m_panel) {
        m_panel = new ClassMarkPanel(parent);
        connect(m_panel, &ClassMarkPanel::closeRequested, this, &ClassMark::close);
        connect(m_panel, &ClassMarkPanel::playRequested, this, &ClassMark::markPlayRequested);
        new WindowHideWatch(m_panel, parent, [this] {
            // Not the close road: the window that would take its bars back is gone.
            ++m_generation;
            m_onClosed = nullptr;
            if (m_panel)
                m_panel->hide();
        });
    }
    const bool opening = !isOpen();
    m_onClosed = std::move(onClosed);
    m_panel->setGeometry(rect);
    m_panel->setLoading();
    m_panel->show();
    m_panel->raise();

    const quint64 generation = ++m_generation;
    auto pending = std::make_shared<Pending>();
    auto answered = [this, generation, pending] {
        if (generation != m_generation || !m_panel || ++pending->answered < 2)
            return;
        QList<PlaybackMark> rows = pending->marks + pending->list.cards + pending->list.envelopes;
        m_panel->setMarks(rows, pending->failed == 2);
        emit loaded();
    };
    auto failed = [pending] {
        ++pending->failed;
        qCDebug(lcComponents).noquote() << QStringLiteral("获取回放标记失败");
    };
    HttpUtil *http = HttpUtil::getInstance();
    http->getAsync(PlaybackMarks::marksUrl(lessonId), m_panel, [pending, answered, failed](const HttpUtil::Response &r) {
        if (r.ok())
            pending->marks = PlaybackMarks::readMarks(r.body);
        else
            failed();
        answered();
    });
    http->getAsync(PlaybackMarks::markListUrl(lessonId), m_panel, [pending, answered, failed](const HttpUtil::Response &r) {
        if (r.ok())
            pending->list = PlaybackMarks::readMarkList(r.body);
        else
            failed();
        answered();
    });
    if (opening && onOpened)
        onOpened();
}
