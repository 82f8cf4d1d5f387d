#pragma once

namespace velmora
{
// Per-block snapshot of the parameters the signal chain uses. Plain value, built on the stack.
// The parameters' own table owns their defaults: the processor fills this from their values
// (chainSettingsFrom, defaultChainSettings); a default-constructed one is all zeros.
struct ChainSettings
{
    double inputDb = 0.0;
    double outputDb = 0.0;
    double thresholdDb = 0.0;
    double speed = 0.0;
    bool gateOn = false;
    bool gateTight = false;
    bool eqOn = false;
    bool tunerMute = false;
    double lowHz = 0.0;
    double highHz = 0.0;
    double mudHz = 0.0;
    double mudDb = 0.0;
    int lowSlope = 0;
    int highSlope = 0;
};
} // namespace velmora
