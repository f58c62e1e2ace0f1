#pragma once
// A simple aircraft and autopilot model that closes the module's loops:
// engines that start with the starter and fuel and follow their levers,
// propellers that follow the condition levers, and an autopilot that turns
// to the heading bug, climbs or descends to the selected altitude and
// holds it.  It moves the variables a little every frame; scenarios may
// still set any variable, and the model goes on from there.

#include "simhost/variables.h"

namespace simhost {

class AircraftModel {
public:
    explicit AircraftModel(Variables& vars) : vars_(vars) {}
    // Advances the model by dt seconds.
    void step(double dt);

    // Figures of the model.
    static constexpr double kStarterN1 = 25.0;      // the starter alone turns the engine this far
    static constexpr double kLightOffN1 = 20.0;     // with fuel above this the engine runs
    static constexpr double kStarterCutOut = 45.0;  // the starter disengages here
    static constexpr double kIdleN1 = 62.0;
    static constexpr double kMaxN1 = 100.0;
    static constexpr double kSpoolPerSecond = 8.0;  // N1 percent per second
    static constexpr double kTurnRate = 3.0;        // degrees per second (standard rate)
    static constexpr double kDefaultClimb = 1500.0; // feet per minute without a selected rate

private:
    void engine(int n, double dt);
    void autopilot(double dt);
    Variables& vars_;
};

}  // namespace simhost
