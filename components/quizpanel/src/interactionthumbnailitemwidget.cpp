/*
 * One row that colours its plate by people type and shows a shortened name. setPeopleType has to
 * come before setUsername, since the stored type decides the text and a later type change does not
 * rewrite it.
 */
#include "interactionthumbnailitemwidget.h"

#include "ui_interactionthumbnailitemwidget.h"

#include "namelabels.h"
#include "quizpanellogging.h"

#include <QFontMetrics>

namespace {
constexpr int kShownNameChars = 4;
const QString kSelfName = QStringLiteral("我");
} // namespace

interactionthumbnailItemWidget::interactionthumbnailItemWidget(QWidget *parent)
    : QWidget(parent), ui(new Ui::interactionthumbnailItemWidget)
{
    ui->setupUi(this);
}

interactionthumbnailItemWidget::~interactionthumbnailItemWidget()
{
    delete ui;
}

void interactionthumbnailItemWidget::setPeopleType(int type)
{
    m_peopleType = type;
    NameLabels::applyPlateStyle(ui->widget, type);
}

void interactionthumbnailItemWidget::setUsername(const QString &name)
{
    qCDebug(lcQuizpanel) << "设置用户名:" << name;
    QString text = m_peopleType == PeopleTypeSelf ? kSelfName : NameLabels::shortened(name, kShownNameChars);
    const QFontMetrics metrics(NameLabels::labelFont(ui->labelUsername));
    // The limit is measured in the label's own font, as the width of eight copies of the self
    // name's character, so it follows the font size.
    const int widest = metrics.horizontalAdvance(QString(8, kSelfName.at(0)));
    if (metrics.horizontalAdvance(text) > widest)
        text = metrics.elidedText(text, Qt::ElideRight, widest);
    NameLabels::showFitted(ui->labelUsername, text);
}

QString interactionthumbnailItemWidget::getUsername() const
{
    return ui->labelUsername->text();
}
