/*
 * Shows sliders for the opacity and speed of the flying messages, and on request a box for the
 * teachers' messages only, in a small frameless window. It applies nothing itself: changes go out
 * as signals, and the owner acts on them.
 */
#include "danmusettingspanel.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QLabel>
#include <QSlider>

DanmuSettingsPanel::DanmuSettingsPanel(int opacityPercent, int speed, int minSpeed, int maxSpeed, QWidget *owner)
    : QFrame(owner, Qt::Tool | Qt::FramelessWindowHint)
{
    setObjectName(QStringLiteral("DanmuSettingsPanel"));
    setAttribute(Qt::WA_ShowWithoutActivating);
    setStyleSheet(QStringLiteral("#DanmuSettingsPanel{background:rgba(0,0,0,200);border-radius:8px;}"
                                 "QLabel{color:white;}"));
    m_opacity = new QSlider(Qt::Horizontal, this);
    m_opacity->setObjectName(QStringLiteral("danmuOpacity"));
    // The same limits as in DanmuLive::setOpacityPercent, so no slider position is clamped there.
    m_opacity->setRange(20, 100);
    m_opacity->setValue(opacityPercent);
    m_speed = new QSlider(Qt::Horizontal, this);
    m_speed->setObjectName(QStringLiteral("danmuSpeed"));
    m_speed->setRange(minSpeed, maxSpeed);
    m_speed->setValue(speed);

    auto *form = new QFormLayout(this);
    form->setContentsMargins(16, 12, 16, 12);
    form->addRow(new QLabel(QStringLiteral("不透明度"), this), m_opacity);
    form->addRow(new QLabel(QStringLiteral("弹幕速度"), this), m_speed);
    setFixedWidth(260);
    adjustSize();

    // Connected after the starting values are set, so building the panel reports no change.
    connect(m_opacity, &QSlider::valueChanged, this, &DanmuSettingsPanel::opacityChanged);
    connect(m_speed, &QSlider::valueChanged, this, &DanmuSettingsPanel::speedChanged);
}

void DanmuSettingsPanel::addLectureOnlyChoice(bool lectureOnly)
{
    // A second call adds no second row and leaves the box as it is.
    if (m_lectureOnly)
        return;
    m_lectureOnly = new QCheckBox(QStringLiteral("只看老师"), this);
    m_lectureOnly->setObjectName(QStringLiteral("danmuLectureOnly"));
    m_lectureOnly->setStyleSheet(QStringLiteral("QCheckBox{color:white;}"));
    m_lectureOnly->setChecked(lectureOnly);
    static_cast<QFormLayout *>(layout())->addRow(new QLabel(QStringLiteral("弹幕类型"), this), m_lectureOnly);
    // The new row makes the panel taller, and showAbove relies on its height.
    adjustSize();
    connect(m_lectureOnly, &QCheckBox::toggled, this, &DanmuSettingsPanel::lectureOnlyChanged);
}

void DanmuSettingsPanel::showAbove(const QRect &anchor)
{
    // An anchor centred at x = 400 with its top at 700 puts a panel 260 wide and 120 high at (270,
    // 572), 8 pixels above it.
    move(anchor.center().x() - width() / 2, anchor.top() - height() - 8);
    show();
    raise();
}
