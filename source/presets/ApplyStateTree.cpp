#include "../processor/VelmoraProcessor.h"
#include "StateTreeFormat.h"
#include "StateTreeValidation.h"

bool VelmoraProcessor::applyStateTree (juce::ValueTree tree, bool asPreset)
{
    // The root type is a constant: the live tree may be replaced on another thread meanwhile.
    if (! velmora::isAcceptableStateTree (tree, juce::Identifier (velmora::statetree::rootType), getParameters()))
        return false;

    velmora::upgradeAcceptedStateTree (tree, getParameters());

    if (asPreset)
    {
        // Each value reaches the host as a user edit of that parameter.
        for (auto* p : getParameters())
        {
            if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (p))
            {
                const auto id = ranged->getParameterID();
                const auto value = static_cast<float> (velmora::findParameterChild (tree, id).getProperty (velmora::statetree::parameterValue));

                if (auto* target = parameters.getParameter (id))
                {
                    target->beginChangeGesture();
                    target->setValueNotifyingHost (target->convertTo0to1 (value));
                    target->endChangeGesture();
                }
            }
        }

        setPresetName (tree.getProperty (velmora::statetree::presetName).toString());
        return true;
    }

    const auto storedName = tree.getProperty (velmora::statetree::presetName).toString();
    const bool storedDirty = tree.getProperty (velmora::statetree::presetDirty, false);
    parameters.replaceState (tree);
    // After the replacement: the parameter listener has just marked every change as dirty.
    currentPreset.assign (storedName, storedDirty, tree.hasProperty (velmora::statetree::presetName));
    return true;
}
