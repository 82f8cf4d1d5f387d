/*
 * Turns a peak into a shown level, then into lit segments and a text. refresh() applies the
 * ballistics and hands the result to show(), which repaints only the part whose drawn form differs
 * from the last one. paintLive() draws both from shownDb.
 */
#include "LevelMeter.h"

#include "LookPrimitives.h"
#include "MeterBallistics.h"
#include "Palette.h"
#include "SectionPainting.h"

namespace
{
// The floor means nothing came through: the readout says so in words, as a screen reader does.
juce::String readoutText (float levelDb)
{
    return levelDb <= velmora::meter::silenceDb ? juce::String (velmora::meter::noSignalText)
                                                : juce::String (levelDb, 1) + " dBFS";
}

// Counts up from segment 0 and stops at the first unlit one.
int litSegments (float levelDb)
{
    int lit = 0;
    while (lit < velmora::meter::segments && velmora::meter::isSegmentLit (lit, levelDb))
        ++lit;
    return lit;
}
} // namespace

// The last two initialisers read shownDb, so it must stay declared before drawnSegments and
// drawnText.
LevelMeter::LevelMeter (WindowCanvas& c, juce::Rectangle<int> area)
    : WindowPart (c),
      meterArea (area),
      readoutBox (area.getX() - 6, area.getBottom() + 1, area.getWidth() + 14, 16),
      drawnSegments (litSegments (shownDb)),
      drawnText (readoutText (shownDb))
{
    setInterceptsMouseClicks (false, false);
}

juce::Rectangle<int> LevelMeter::getWindowBounds() const noexcept
{
    // The scale's top number reaches a pixel above the meter.
    return meterArea.withTop (meterArea.getY() - 1).getUnion (readoutBox);
}

juce::String LevelMeter::getReadoutText() const { return readoutText (shownDb); }

void LevelMeter::refresh (float peak) { show (velmora::meter::nextShownDb (shownDb, peak)); }

void LevelMeter::show (float levelDb)
{
    // Stored even when nothing repaints, because the next refresh() continues from it and small
    // steps must add up.
    shownDb = levelDb;

    const int segments = litSegments (levelDb);
    if (segments != drawnSegments)
    {
        drawnSegments = segments;
        repaintWindowArea (meterArea);
    }

    // A move from -12.34 to -12.31 keeps "-12.3 dBFS" and repaints nothing here.
    auto text = readoutText (levelDb);
    if (text != drawnText)
    {
        drawnText = std::move (text);
        repaintWindowArea (readoutBox);
    }
}

void LevelMeter::paintLive (juce::Graphics& g)
{
    velmora::drawMeter (g, meterArea, shownDb);
    velmora::drawText (g, readoutText (shownDb), readoutBox, 10.0f, velmora::palette::muted, juce::Justification::centred);
}
