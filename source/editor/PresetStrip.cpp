// The preset strip's display state.

#include "VelmoraEditor.h"

#include "processor/VelmoraProcessor.h"

void VelmoraEditor::refreshPresetList (bool)
{
    // The strip lists no files yet: it only keeps track of the name and changed flag it reflects,
    // and Rename and Delete stay off without a listed current preset.
    shownPresetName = audioProcessor.getPresetName();
    shownPresetDirty = audioProcessor.presetDirty.load();
    renameButton.setEnabled (false);
    deleteButton.setEnabled (false);
}
