/*
 * A page view that starts as NotLoaded and hands its page's queries on as a signal.
 */
#include "chatcefview.h"

ChatCefView::ChatCefView(const QString &url, QWidget *parent) : PageView(url, parent, LoadingStatus::NotLoaded) {}

ChatCefView::ChatCefView(QWidget *parent) : PageView(parent, LoadingStatus::NotLoaded) {}

ChatCefView::~ChatCefView() = default;

void ChatCefView::onQCefQueryRequest(const QCefQuery &query)
{
    emit sigQCefQueryRequest(query);
}
