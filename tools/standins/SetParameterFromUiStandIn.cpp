// Stand-in for VelmoraProcessor::setParameterFromUi, compiled into the core only while the preset
// operations that define it are absent from source/ (see tools/CMakeLists.txt). Same behaviour: one
// complete change gesture, unknown IDs ignored.

#include "processor/VelmoraProcessor.h"

void VelmoraProcessor::setParameterFromUi (const juce::String& parameterID, float plainValue)
{
    if (auto* parameter = parameters.getParameter (parameterID))
    {
        parameter->beginChangeGesture();
        parameter->setValueNotifyingHost (parameter->convertTo0to1 (plainValue));
        parameter->endChangeGesture();
    }
}
