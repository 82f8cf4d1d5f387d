/*
 * Builds the section icons as open paths at fixed window positions, leaving colour and stroke
 * width to the caller.
 */
#include "Icons.h"

namespace velmora::icons
{
juce::Path gate()
{
    juce::Path p;
    p.startNewSubPath (174.0f, 123.0f);
    p.lineTo (182.0f, 123.0f);
    p.lineTo (186.0f, 115.0f);
    p.lineTo (190.0f, 132.0f);
    p.lineTo (193.0f, 108.0f);
    p.lineTo (197.0f, 123.0f);
    return p;
}

juce::Path eq()
{
    juce::Path p;
    p.startNewSubPath (419.0f, 125.0f);
    p.lineTo (426.0f, 125.0f);
    // Both curves have level tangents where they meet at (437, 114), so the peak is smooth.
    p.cubicTo (432.0f, 125.0f, 430.0f, 114.0f, 437.0f, 114.0f);
    p.cubicTo (443.0f, 114.0f, 442.0f, 125.0f, 450.0f, 125.0f);
    return p;
}

juce::Path tuner()
{
    juce::Path p;
    p.startNewSubPath (804.0f, 111.0f);
    p.lineTo (804.0f, 124.0f);
    p.quadraticTo (804.0f, 128.0f, 809.0f, 128.0f);
    p.quadraticTo (814.0f, 128.0f, 814.0f, 124.0f);
    p.lineTo (814.0f, 111.0f);
    // A new sub-path starts the handle at the bottom of the U, with no line from the right prong.
    p.startNewSubPath (809.0f, 128.0f);
    p.lineTo (809.0f, 136.0f);
    return p;
}
} // namespace velmora::icons
