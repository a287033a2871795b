/*
 * Keeps a narrow list window with one row per user, growing upwards from the bottom. The uid is
 * stored on the row as a dynamic property, and the other methods find a row by it. The rows live
 * both in m_items and in the layout, and the window's fixed height is recomputed from the row
 * count after a row is added or removed.
 */
#include "interactionthumbnail.h"

#include "ui_interactionthumbnail.h"

#include "interactionthumbnailitemwidget.h"
#include "quizpanellogging.h"

#include <QBoxLayout>
#include <QVariant>

namespace {
const char kUid[] = "uid";
constexpr int kListWidth = 150;
constexpr int kRowHeight = 40;
constexpr int kRowSpacing = 8;
constexpr int kListMargin = 15;
} // namespace

InteractionThumbnail::InteractionThumbnail(QWidget *parent) : QWidget(parent), ui(new Ui::InteractionThumbnailClass)
{
    ui->setupUi(this);
    setObjectName(QStringLiteral("InteractionThumbnail"));
    setAttribute(Qt::WA_TranslucentBackground);
    setWindowFlags(windowFlags() | Qt::FramelessWindowHint | Qt::Dialog);
    setFixedWidth(kListWidth);
    m_itemLayout = new QBoxLayout(QBoxLayout::BottomToTop, ui->backgroundWidget);
    m_itemLayout->setContentsMargins(kListMargin, kListMargin, kListMargin, kListMargin);
    m_itemLayout->setSpacing(kRowSpacing);
}

InteractionThumbnail::~InteractionThumbnail()
{
    delete ui;
}

// Rows times height plus spacing, plus both margins, less the one spacing that has no row after
// it. Three rows give 48 * 3 + 30 - 8 = 166; an empty list still gives 22.
int InteractionThumbnail::heightFor(int rows)
{
    return (kRowHeight + kRowSpacing) * rows + 2 * kListMargin - kRowSpacing;
}

// A uid already listed keeps its first row, with its old name and type.
void InteractionThumbnail::addItem(int type, const QString &uid, const QString &name)
{
    qCDebug(lcQuizpanel) << "InteractionThumbnail(" << name << ")" << "(" << uid << ")";
    for (interactionthumbnailItemWidget *item : qAsConst(m_items)) {
        if (item->property(kUid).toString() == uid)
            return;
    }
    auto *item = new interactionthumbnailItemWidget;
    // The type must be set before the name, because the row's setUsername reads it to decide which
    // text to show.
    item->setPeopleType(type);
    item->setUsername(name);
    item->setProperty(kUid, uid);
    item->setFixedHeight(kRowHeight);
    m_itemLayout->addWidget(item);
    m_items.append(item);
    m_itemLayout->setContentsMargins(kListMargin, kListMargin, kListMargin, kListMargin);
    m_itemLayout->setSpacing(kRowSpacing);
    fitHeight();
    qCDebug(lcQuizpanel) << "InteractionThumbnail::addItem height:" << height();
    setAttribute(Qt::WA_Mapped);
}

void InteractionThumbnail::removeItem(const QString &uid)
{
    for (int i = 0; i < m_items.size(); ++i) {
        if (m_items.at(i)->property(kUid).toString() == uid) {
            // Deleting the row widget also takes it out of the layout, so only m_items needs the
            // explicit removal.
            delete m_items.takeAt(i);
            break;
        }
    }
    fitHeight();
    if (m_items.isEmpty() && isVisible())
        hide();
    setAttribute(Qt::WA_Mapped);
}

void InteractionThumbnail::setUsername(const QString &uid, const QString &name)
{
    for (interactionthumbnailItemWidget *item : qAsConst(m_items)) {
        if (item->property(kUid).toString() == uid) {
            item->setUsername(name);
            return;
        }
    }
}

// Deletes the rows without refitting the height; the next addItem does that.
void InteractionThumbnail::clear()
{
    if (isVisible())
        hide();
    qDeleteAll(m_items);
    m_items.clear();
}

QStringList InteractionThumbnail::uids() const
{
    QStringList list;
    for (const interactionthumbnailItemWidget *item : m_items)
        list << item->property(kUid).toString();
    return list;
}

QStringList InteractionThumbnail::shownNames() const
{
    QStringList list;
    for (const interactionthumbnailItemWidget *item : m_items)
        list << item->getUsername();
    return list;
}

void InteractionThumbnail::fitHeight()
{
    setFixedHeight(heightFor(m_items.size()));
}
