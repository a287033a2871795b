#pragma once

#include "classkit_export.h"

#include <QByteArray>
#include <QList>
#include <QPoint>
#include <QSize>
#include <QString>

#include <functional>

class QWidget;
class UsernameWidget;
class VideoLinkWheatWidget;

// A classroom window's fixed set of link-mic cells, handed out one per user:
// a cell in use carries the user's unified id as its object name and as the
// property "unifiedId", has "visiable" true and a name label over its lower
// left corner; a free cell is hidden, "visiable" false, named
// "VideoCellWidget". Cells in use stay at the front of the list: a freed one
// moves to the end, so each window's placement (a column, a row) only stacks
// the first ones. Names and head photos come from the service (the user's
// information, the photo download), answered by id. GUI thread only.
class CLASSKIT_EXPORT LinkCellPool
{
public:
    struct Options
    {
        // Where the cell at stack position k (0 the first in use) stands, in
        // its window's coordinates.
        std::function<QPoint(int position, const QSize &cell)> place;
        // A new name label of a user (a window of its own over the cell).
        std::function<UsernameWidget *(QWidget *window)> makeLabel;
    };

    static const char kFreeName[];

    // cells are the window's, made and sized by it; the pool hands them out.
    LinkCellPool(QWidget *window, QList<VideoLinkWheatWidget *> &cells, const Options &options);

    // Gives the first free cell to the user, asks the service for the name
    // (no name given) or for the head photo (a name given), attaches a label
    // of the user's kind (PeopleType) and stacks again. An id that holds a cell
    // already, an empty id or the free cells' name changes nothing; with every
    // cell in use the user gets none and the cells are stacked again.
    void add(int peopleType, qint64 userId, const QString &unifiedId, const QString &name, const QString &avatar);
    // Frees the user's cell (its label goes) and stacks again; an unknown id
    // only stacks again.
    void remove(const QString &unifiedId);
    // Frees every cell in place, without stacking.
    void removeAll();
    // Moves the cells in use to their places, shows them and lays each label
    // over its cell's lower left corner.
    void relayout();

    // The cell of the user, or null.
    VideoLinkWheatWidget *cell(const QString &unifiedId) const;
    int usedCount() const;
    static bool inUse(const QWidget *cell);

    // The service's answers for a cell, by unified id; the buffers stay the
    // sender's. An unreadable user reply leaves the label and asks for no
    // photo; an id without a cell changes nothing.
    void setUserInfo(const QString &unifiedId, const QByteArray &reply);
    // The photo is kept in "tmp" of the application folder under a name made
    // from the id (HeadPhoto::store) and shown; bytes that are no picture show
    // the default photo.
    void setPhoto(const QString &unifiedId, const QByteArray &data);

    // The user-information address of a user: "userInfoUrl" with "uIds" and
    // "live_room_id" (the class's "liveRoomId"), values percent-encoded.
    static QString userInfoAddress(qint64 userId);

private:
    void release(VideoLinkWheatWidget *cell);

    QWidget *m_window;
    QList<VideoLinkWheatWidget *> &m_cells;
    Options m_options;
};
