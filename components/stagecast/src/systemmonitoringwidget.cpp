/*
 * Shows network quality and CPU load as one row in a small frameless window. Each report goes
 * through a setter, which turns the number into a word or percentage and a matching colour and
 * writes them straight to the labels. The text getters read the labels back, so they return what
 * is on screen, a dash before the first report.
 */
#include "systemmonitoringwidget.h"

#include <QHBoxLayout>
#include <QLabel>

#include <algorithm>

namespace {

// How one level is shown: its word, the style of that word, and the base name of its icon file.
struct QualityLook
{
    const char *word;
    const char *textStyle;
    const char *image;
};

// The monitor's own words for the engines' levels (the device check and the
// settings dialog have theirs).
QualityLook lookOf(int quality)
{
    // The level is the index, so the order must not change. Levels 1 to 3 are green, 4 to 6 amber,
    // and 0, 7 and 8 grey; level 4, for example, reads "较差" in amber.
    static const QualityLook looks[] = {
        {"未知", "color:#CCCCCC", "未知"},          {"极好", "color:#67C23A;", "极好"},
        {"较好", "color:#67C23A;", "较好"},         {"一般", "color:#67C23A;", "一般"},
        {"较差", "color:#FFB000;", "较差"},         {"非常差", "color:#FFB000;", "非常差"},
        {"极差", "color:#FFB000", "极差"},          {"未知", "color:#CCCCCC", "未知"},
        {"检测中", "color:#CCCCCC", "检测中"},
    };
    // The bound follows the table's size, so an added row is reachable without another edit.
    if (quality >= 0 && quality < int(sizeof(looks) / sizeof(looks[0])))
        return looks[quality];
    // Reached by negative levels and by 9 and above.
    return {"无网络", "color:#CCCCCC", "无网络"};
}

// The parent owns the label, so no caller has to delete it. The object name lets style sheets and
// findChild reach it.
QLabel *label(QWidget *parent, const char *name, const QString &text, const QString &style)
{
    auto *l = new QLabel(text, parent);
    l->setObjectName(QLatin1String(name));
    l->setStyleSheet(style);
    return l;
}

} // namespace

SystemMonitoringWidget::SystemMonitoringWidget(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("SystemMonitoringWidget"));
    setWindowFlags(windowFlags() | Qt::FramelessWindowHint | Qt::Dialog);
    setAttribute(Qt::WA_TranslucentBackground);
    resize(kWidth, kHeight);

    auto *background = new QWidget(this);
    background->setObjectName(QStringLiteral("widgetBackground"));
    auto *outer = new QHBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(background);
    auto *row = new QHBoxLayout(background);
    // This stretch and the one at the end share the spare width and keep the row centred.
    row->addStretch(1);
    m_icon = label(background, "label_2", QString(), QString());
    m_icon->setFixedSize(14, 14);
    row->addWidget(m_icon);
    row->addSpacing(10);
    row->addWidget(label(background, "label", QStringLiteral("网络："), QStringLiteral("color:green;")));
    row->addSpacing(10);
    m_quality = label(background, "labelNetworkQuality", QStringLiteral("-"), QStringLiteral("color:#67c23a;"));
    row->addWidget(m_quality);
    row->addSpacing(40);
    row->addWidget(label(background, "label_3", QStringLiteral("cpu占用："), QStringLiteral("color:green;")));
    row->addSpacing(10);
    m_cpu = label(background, "labelCpuOccupy", QStringLiteral("-"), QStringLiteral("color:#67c23a;"));
    row->addWidget(m_cpu);
    row->addStretch(1);
}

SystemMonitoringWidget::~SystemMonitoringWidget() = default;

void SystemMonitoringWidget::setNetworkQuality(int tx, int rx)
{
    // Zero is the unknown level, so it must not win over a real one: 0 and 4 give 4. With two
    // non-zero levels the lower is taken, so 3 and 5 give 3, shown as "一般".
    m_networkQuality = (tx != 0 && rx != 0) ? std::min(tx, rx) : std::max(tx, rx);
    const QualityLook look = lookOf(m_networkQuality);
    m_quality->setText(QString::fromUtf8(look.word));
    m_quality->setStyleSheet(QString::fromUtf8(look.textStyle));
    m_icon->setStyleSheet(QStringLiteral("border-image:url(:/vureZiruroDedozoz/Resources/images/%1.png);")
                              .arg(QString::fromUtf8(look.image)));
}

void SystemMonitoringWidget::setCpuOccupy(int percent)
{
    // The limits belong to the higher band: 59 is green, 60 and 79 are amber, 80 is red.
    m_cpu->setStyleSheet(percent < 60   ? QStringLiteral("color:#67C23A;")
                         : percent < 80 ? QStringLiteral("color:#FFB000;")
                                        : QStringLiteral("color:#FF615A;"));
    m_cpu->setText(QStringLiteral("%1%").arg(percent));
}

QString SystemMonitoringWidget::qualityText() const
{
    return m_quality->text();
}

QString SystemMonitoringWidget::cpuText() const
{
    return m_cpu->text();
}
