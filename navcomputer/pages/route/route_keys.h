// The twelve line-select keys of the RTE pages.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

namespace nc {

void route_lsk_1l();
void route_lsk_2l();
void route_lsk_3l();
void route_lsk_4l();
void route_lsk_5l();
void route_lsk_6l();
void route_lsk_1r();
void route_lsk_2r();
void route_lsk_3r();
void route_lsk_4r();
void route_lsk_5r();
void route_lsk_6r();

// The CO ROUTE import (RTE 2L on page 1): true (-1) when the simulator
// flight plan of that name was imported (import_co_route unless replaced).
std::function<std::int16_t(const std::string& name)>& import_co_route_service();

// A modification of the executed route, wherever it was made, can be
// erased: the route goes back to the active copy and the gauge is told.
bool route_modification_erasable();
void erase_route_modification();

// EXEC made the route active: it is the route ERASE returns to from now on,
// and ERASE is withdrawn.
void route_executed();

// Installs the keys with the frame's dispatcher.
void register_route_keys();

}  // namespace nc
