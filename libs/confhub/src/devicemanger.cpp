/*
 * A plain QObject whose constructor only passes its parent on.
 */
#include "devicemanger.h"

DeviceManger::DeviceManger(QObject *parent) : QObject(parent) {}

DeviceManger::~DeviceManger() = default;
