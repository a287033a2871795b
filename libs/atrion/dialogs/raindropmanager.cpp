/*
 * Gives the shared manager a factory, so its drops are the frame's labels, made without passing a
 * parent.
 */
#include "atrion/raindropmanager.h"

#include "atrion/raindroplabel.h"

namespace atrion {

RaindropManager::RaindropManager(QObject *parent)
    : ::RaindropManager(parent, []() -> ::RaindropLabel * { return new RaindropLabel(); })
{
}

RaindropManager::~RaindropManager() = default;

} // namespace atrion
