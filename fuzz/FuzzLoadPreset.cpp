// Loads arbitrary bytes as a preset file, as a user dropping a damaged or hostile file into the
// preset folder would. A file that is refused must leave the plug-in exactly as it was; one that
// is taken must leave only legal values, the file's base name and a clean flag.

#include "FuzzSupport.h"
#include "core/presets/PresetLibrary.h"

#include <cstdint>
#include <memory>

namespace
{
// One scratch folder per run, removed at exit.
struct ScratchPresetFile
{
    ScratchPresetFile()
        : folder (juce::File::createTempFile ("velmora-fuzz")),
          file (folder.getChildFile ("Fuzzed.velmora"))
    {
        folder.createDirectory();
    }

    ~ScratchPresetFile() { folder.deleteRecursively(); }

    const juce::File folder, file;
};

fuzzsupport::rules::Verdict judgeFile (VelmoraProcessor& p, const juce::File& file, juce::ValueTree& tree)
{
    const auto xml = velmora::readPresetFile (file);
    return fuzzsupport::judgeXml (p, xml.get(), tree);
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    using namespace fuzzsupport;
    initialiseJuceOnce();

    static const ScratchPresetFile scratch;
    if (! scratch.file.replaceWithData (data, size))
        fail ("the scratch preset file can be written");

    VelmoraProcessor p;
    makeBaseline (p);
    const auto before = snapshot (p);

    const bool loaded = p.getPresetManager().loadPresetFile (scratch.file);
    const auto after = snapshot (p);

    juce::ValueTree tree;
    const auto verdict = judgeFile (p, scratch.file, tree);
    require (loaded == verdict.acceptable, "a file loads exactly when its tree is acceptable");

    if (! loaded)
    {
        require (after == before, "a refused preset changes nothing");
        return 0;
    }

    requireAppliedValues (p, verdict);
    require (after.presetName == "Fuzzed", "a loaded preset is named after its file");
    require (! after.dirty, "a loaded preset is clean");
    return 0;
}
