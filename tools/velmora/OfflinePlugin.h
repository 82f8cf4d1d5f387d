#pragma once

#include "core/presets/ParameterState.h"
#include "core/audio/AudioPath.h"
#include "core/parameters/ParameterDefinitions.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <array>
#include <atomic>

namespace velmora::cli
{
// The plug-in as the offline tool runs it: the same audio path the processor runs, on parameter
// values kept here instead of in host parameters. Every value goes through the parameters' own
// ranges as a host parameter would hold it, so a file renders exactly as through the plug-in.
class OfflinePlugin : public AudioPath
{
public:
    OfflinePlugin();
    ~OfflinePlugin();

    // Sets a parameter to a plain value as the editor's user edit would; a non-finite value is
    // ignored.
    void setParameterFromUi (Param p, float plainValue);

    // The preset file's values become the settings; false (nothing changed) when it cannot be read
    // or is not a valid preset.
    bool loadPresetFile (const juce::File& file);
    // Writes the settings as a preset file, as the plug-in saves one.
    bool savePresetFile (const juce::File& file) const;

    // Takes mono or stereo, as the plug-in's buses do, and prepares the audio path.
    bool prepareForFile (int numChannels, double sampleRate);
    // Runs one block of the prepared channel count in place.
    void processBlock (juce::AudioBuffer<float>& block) noexcept { process (block, channels); }
    // Stops the tuner's thread and empties what it had, as after a file.
    using AudioPath::release;

private:
    std::array<std::atomic<float>, numParameters> values {};
    int channels = 2;
};
} // namespace velmora::cli
