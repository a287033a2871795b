#pragma once

#include "classkit_export.h"

#include <QScrollArea>
#include <QString>

// The settings dialog's scrolling page: it keeps the running total of the
// vertical shifts (0 at the top, negative further down) and names the section
// that total has reached, so the left column can follow the scrolling.
class CLASSKIT_EXPORT ScrollArea : public QScrollArea
{
    Q_OBJECT
public:
    explicit ScrollArea(QWidget *parent = nullptr);
    ~ScrollArea() override;

    int scrollTotal() const { return m_scrollTotal; }

    // The section a total reaches: "版本更新" below -430, "设备检测" below
    // -260, "系统设置" below -10, else none (an empty text).
    static QString sectionAt(int scrollTotal);

signals:
    void updateButtonState(const QString &text);

protected:
    void scrollContentsBy(int dx, int dy) override;

private:
    int m_scrollTotal = 0;
};
