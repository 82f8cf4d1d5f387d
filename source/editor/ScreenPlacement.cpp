/*
 * Clamps a window's position, one axis at a time, so that the whole window lies within the given
 * area where it fits.
 */
#include "ScreenPlacement.h"

namespace velmora
{
void keepOnScreen (juce::Component& window, juce::Rectangle<int> userArea)
{
    const auto bounds = window.getBounds();
    // The outer max wins: a window 900 wide in 0 to 800 gets at most -100, then 0.
    const auto place = [] (int position, int size, int areaStart, int areaEnd)
    { return juce::jmax (areaStart, juce::jmin (position, areaEnd - size)); };

    const juce::Point<int> kept (place (bounds.getX(), bounds.getWidth(), userArea.getX(), userArea.getRight()),
                                 place (bounds.getY(), bounds.getHeight(), userArea.getY(), userArea.getBottom()));
    if (kept != bounds.getPosition())
        window.setTopLeftPosition (kept);
}
} // namespace velmora
