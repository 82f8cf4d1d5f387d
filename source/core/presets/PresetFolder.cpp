#include "PresetLibrary.h"
#include "StoredFiles.h"

#include <algorithm>

namespace velmora
{
juce::File getUserPresetFolder()
{
    // The maker's name without its closing full stop, which Windows does not allow at the end of
    // a folder name.
    return juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory)
        .getChildFile (juce::String (VELMORA_COMPANY_NAME).trimCharactersAtEnd ("."))
        .getChildFile (VELMORA_PRODUCT_NAME)
        .getChildFile ("Presets");
}

juce::Array<juce::File> listPresetFiles (const juce::File& folder)
{
    // The framework matches wildcards with the platform's case rules; preset files are matched
    // without regard to case everywhere, as on Windows. Only regular files (also behind a symbolic
    // link) are presets: a FIFO or a device with a preset's name could never be loaded.
    const auto pattern = juce::String ("*") + presetFileExtension;

    juce::Array<juce::File> presets;
    for (const auto& file : folder.findChildFiles (juce::File::findFiles, false, "*", juce::File::FollowSymlinks::yes))
        if (file.getFileName().matchesWildcard (pattern, true) && isRegularFile (file))
            presets.add (file);

    std::stable_sort (presets.begin(), presets.end(), [] (const juce::File& a, const juce::File& b) {
        return a.getFullPathName().compareIgnoreCase (b.getFullPathName()) < 0;
    });

    return presets;
}
} // namespace velmora
