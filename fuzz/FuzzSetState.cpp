// Feeds arbitrary bytes to setStateInformation, as a host restoring a damaged or hostile project
// would. A block that is refused must leave the plug-in exactly as it was; one that is taken must
// leave only legal values and write back a state that restores to the same thing.

#include "FuzzSupport.h"
#include "core/presets/StoredXml.h"

#include <cstdint>
#include <limits>

namespace
{
// Whether the block holds an acceptable state tree, decided on a separate copy of the input.
fuzzsupport::rules::Verdict judgeBlock (VelmoraProcessor& p, const std::uint8_t* data, int size, juce::ValueTree& tree)
{
    const auto xml = velmora::readHostStateBlock (data, size);
    return fuzzsupport::judgeXml (p, xml.get(), tree);
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    using namespace fuzzsupport;
    initialiseJuceOnce();

    if (size > (std::size_t) std::numeric_limits<int>::max())
        return 0;

    VelmoraProcessor p;
    makeBaseline (p);
    const auto before = snapshot (p);

    p.setStateInformation (data, (int) size);
    const auto after = snapshot (p);

    juce::ValueTree tree;
    const auto verdict = judgeBlock (p, data, (int) size, tree);
    if (! verdict.acceptable)
    {
        require (after == before, "a refused state changes nothing");
        return 0;
    }

    requireAppliedValues (p, verdict);
    require (after.presetName == tree.getProperty ("presetName").toString(), "the stored preset name is restored");
    require (after.dirty == (bool) tree.getProperty ("presetDirty", false), "the stored dirty flag is restored");

    VelmoraProcessor again;
    again.setStateInformation (after.block.getData(), (int) after.block.getSize());
    require (snapshot (again) == after, "a written state restores to the same state");
    return 0;
}
