/*
 * Joins a CRadar to its windows through one registered function pointer, and holds the connection
 * address that all drivers of the process share.
 */
#include "RadarWidgetLink.h"

#include "RadarImpl.h"

namespace {
// Constant-initialised, so a maker set while other files are initialised is never overwritten.
RadarWidgetLink::Maker theMaker = nullptr;
} // namespace

void RadarWidgetLink::SetMaker(Maker maker) {
    theMaker = maker;
}

std::unique_ptr<RadarWidgetHooks> RadarWidgetLink::MakeHooks(CRadar& radar, RadarWidgetClient& client) {
    return theMaker ? theMaker(radar, client) : nullptr;
}

RadarWidgetHooks* RadarWidgetLink::Hooks(CRadar& radar) {
    return radar.impl->Widgets();
}

RadarWidgetClient& RadarWidgetLink::Client(CRadar& radar) {
    return *radar.impl;
}

QString& RadarWidgetLink::LastHost() {
    // Returned by reference so that a caller stores a new host by assigning to the result.
    static QString host = "localhost";
    return host;
}

int& RadarWidgetLink::LastPort() {
    static int port = 8000;
    return port;
}
