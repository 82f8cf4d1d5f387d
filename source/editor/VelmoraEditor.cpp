#include "VelmoraEditor.h"

#include "../processor/VelmoraProcessor.h"

VelmoraEditor::VelmoraEditor (VelmoraProcessor& p) : juce::AudioProcessorEditor (p), processor (p)
{
    setSize (1080, 480);
}

VelmoraEditor::~VelmoraEditor() = default;

void VelmoraEditor::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (0xFF060C0F));
}
