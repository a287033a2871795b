#pragma once
// Test pictures the simulation hands out as raw pixels (thumbnails and icons of
// screen-capture sources).

#include <QByteArray>
#include <QString>

#include <cstdint>

namespace trtc {
namespace sim {

struct TestPicture {
    QByteArray bgra; // 4 bytes a pixel, rows top down
    uint32_t width = 0;
    uint32_t height = 0;
};

// A labelled gradient of about width x height pixels (large sizes are cut down);
// empty for a size of 0 or less.
TestPicture testPicture(int width, int height, const QString &label);

} // namespace sim
} // namespace trtc
