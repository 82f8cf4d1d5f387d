#pragma once

namespace velmora
{
// Per-block snapshot of the parameters the signal chain uses. Plain value, built on the stack.
struct ChainSettings
{
    double inputDb = 0.0;
    double outputDb = 0.0;
    double thresholdDb = -50.0;
    double speed = 70.0;
    bool gateOn = true;
    bool gateTight = true;
    bool eqOn = true;
    bool tunerMute = false;
    double lowHz = 80.0;
    double highHz = 10000.0;
    double mudHz = 350.0;
    double mudDb = 0.0;
    int lowSlope = 1;
    int highSlope = 1;
};
} // namespace velmora
