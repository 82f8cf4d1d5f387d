#pragma once

#include "ParameterDefinitions.h"
#include "dsp/ChainSettings.h"
#include "dsp/Equaliser.h"

#include <algorithm>
#include <cmath>

namespace velmora
{
// The chain's settings from one plain value per parameter (switches 0 or 1, choices their index),
// valueOf (Param) returning it as a double. The tuner's mute is left off: it depends on whether
// the tuner is open, which the caller knows.
template <typename ValueOf>
ChainSettings chainSettingsFrom (const ValueOf& valueOf)
{
    const auto slope = [&valueOf] (Param p) { return std::clamp ((int) std::lround (valueOf (p)), 0, numSlopeVariants - 1); };

    ChainSettings s;
    s.inputDb = valueOf (Param::input);
    s.outputDb = valueOf (Param::output);
    s.thresholdDb = valueOf (Param::threshold);
    s.speed = valueOf (Param::speed);
    s.gateOn = valueOf (Param::gateOn) > 0.5;
    s.gateTight = valueOf (Param::gateMode) > 0.5;
    s.eqOn = valueOf (Param::eqOn) > 0.5;
    s.tunerMute = false;
    s.lowHz = valueOf (Param::lowHz);
    s.highHz = valueOf (Param::highHz);
    s.mudHz = valueOf (Param::mudHz);
    s.mudDb = valueOf (Param::mudDb);
    s.lowSlope = slope (Param::lowSlope);
    s.highSlope = slope (Param::highSlope);
    return s;
}

// The settings of a new instance: every parameter at its default.
inline ChainSettings defaultChainSettings()
{
    return chainSettingsFrom ([] (Param p) { return (double) definitionOf (p).defaultValue; });
}
} // namespace velmora
