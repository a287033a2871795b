#pragma once

#include "stagecast_export.h"

#include "wholebodyliveclassroom.h"

class WholeBodyToolbarWidget;

// The client's whole-body classroom (LiveMode 6): the kit's whole-body live
// window with the client's toolbar, the bars coming with the mouse near the
// top and bottom edges, a barrage over the whole picture, and its own ways out
// and hang-up in the client's profile. Created once by the driver and reused
// for every whole-body class. GUI thread only.
class STAGECAST_EXPORT WholeBodyScreenWidget : public WholeBodyLiveClassroom
{
    Q_OBJECT
public:
    explicit WholeBodyScreenWidget(QWidget *parent = nullptr, const QString &chatUrl = QString());
    ~WholeBodyScreenWidget() override;

    // The driver's end of a class: the water mark, the window and its bars go
    // and the chat page is unloaded; the barrage layer stays as it is.
    void hideWholeBodyScreenWidget();

    // The driver's forced leave: closes the classroom through the driver and
    // shows the main window again.
    void leaveLive() override;

    WholeBodyToolbarWidget *toolbar() const;

public slots:
    void onClose();
    void onHangUp();

protected:
    void closeClassroom() override { onClose(); }

private:
    void withdrawLinkMic(int status);
};
