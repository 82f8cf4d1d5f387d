// The editor's side of the tuner: the note model's step on each refresh tick and its reset.

#include "VelmoraEditor.h"

#include "processor/VelmoraProcessor.h"

void VelmoraEditor::updateTuner()
{
    auto& worker = audioProcessor.tunerWorker;

    // The reading is taken before the clock, so a fresh time stamp never lies in the future.
    const auto reading = worker.latestReading();
    const double referenceHz = audioProcessor.getRawValue (velmora::Param::reference);
    updateTunerDisplay (tunerDisplay, reading, referenceHz, worker.now());
}

void VelmoraEditor::resetTunerDisplay()
{
    tunerDisplay = {};
}
