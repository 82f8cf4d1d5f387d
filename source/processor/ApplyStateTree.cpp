#include "PresetManager.h"
#include "core/presets/StateTreeFormat.h"
#include "core/presets/StateTreeValidation.h"

namespace velmora
{
bool PresetManager::applyStateTree (juce::ValueTree tree, bool asPreset)
{
    const auto& parameterList = parameters.processor.getParameters();

    // The root type is a constant: the live tree may be replaced on another thread meanwhile.
    if (! isAcceptableStateTree (tree, juce::Identifier (statetree::rootType)))
        return false;

    upgradeAcceptedStateTree (tree);

    if (asPreset)
    {
        // Each value reaches the host as a user edit of that parameter.
        for (auto* p : parameterList)
        {
            if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (p))
            {
                const auto id = ranged->getParameterID();
                const auto value = static_cast<float> (findParameterChild (tree, id).getProperty (statetree::parameterValue));

                if (auto* target = parameters.getParameter (id))
                {
                    target->beginChangeGesture();
                    target->setValueNotifyingHost (target->convertTo0to1 (value));
                    target->endChangeGesture();
                }
            }
        }

        nameAppliedSettings (tree.getProperty (statetree::presetName).toString(), current.changeMark(),
                             [&tree] (const juce::RangedAudioParameter& p)
                             {
                                 const auto value = findParameterChild (tree, p.getParameterID()).getProperty (statetree::parameterValue);
                                 return p.convertTo0to1 (static_cast<float> (value));
                             });
        return true;
    }

    const auto storedName = tree.getProperty (statetree::presetName).toString();
    const bool storedDirty = tree.getProperty (statetree::presetDirty, false);
    parameters.replaceState (tree);
    // After the replacement: the parameter listener has just marked every change as dirty.
    current.assign (storedName, storedDirty, tree.hasProperty (statetree::presetName));
    return true;
}
} // namespace velmora
