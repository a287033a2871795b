#include "interactionwidget.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace {

const char kVideoObjectName[] = "videoWidget";

} // namespace

InteractionWidget::InteractionWidget(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("InteractionWidget"));
    m_layout = new QHBoxLayout(this);
    m_layout->setContentsMargins(0, 0, 0, 0);
}

InteractionWidget::~InteractionWidget() = default;

void InteractionWidget::addWidget(PeopleType peopleType, const QString &uid, const QString &name,
                                  const QString &headPhotoUrl)
{
    Q_UNUSED(peopleType)
    Q_UNUSED(headPhotoUrl)
    if (getCurrentWidget(uid))
        return;
    auto *cell = new QWidget(this);
    cell->setObjectName(uid);
    auto *cellLayout = new QVBoxLayout(cell);
    cellLayout->setContentsMargins(0, 0, 0, 0);
    auto *video = new QWidget(cell);
    video->setObjectName(QLatin1String(kVideoObjectName));
    video->setAttribute(Qt::WA_NativeWindow);
    cellLayout->addWidget(video, 1);
    // The name comes from the service: shown as plain text.
    auto *label = new QLabel(cell);
    label->setTextFormat(Qt::PlainText);
    label->setText(name);
    cellLayout->addWidget(label);
    m_layout->addWidget(cell);
    m_cells.append(cell);
}

void InteractionWidget::removeWidget(const QString &uid)
{
    for (int i = 0; i < m_cells.size(); ++i) {
        if (m_cells.at(i)->objectName() == uid) {
            delete m_cells.takeAt(i);
            return;
        }
    }
}

void InteractionWidget::clear()
{
    hide();
    qDeleteAll(m_cells);
    m_cells.clear();
}

QWidget *InteractionWidget::getCurrentWidget(const QString &uid) const
{
    for (QWidget *cell : m_cells) {
        if (cell->objectName() == uid)
            return cell->findChild<QWidget *>(QLatin1String(kVideoObjectName));
    }
    return nullptr;
}

QStringList InteractionWidget::uids() const
{
    QStringList result;
    for (const QWidget *cell : m_cells)
        result.append(cell->objectName());
    return result;
}
