#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

class VelmoraProcessor;

class VelmoraEditor : public juce::AudioProcessorEditor
{
public:
    explicit VelmoraEditor (VelmoraProcessor& processor);
    ~VelmoraEditor() override;

    void paint (juce::Graphics& g) override;

private:
    VelmoraProcessor& processor;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VelmoraEditor)
};
