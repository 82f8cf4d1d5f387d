// Fixed pixel layout of the window. It does not depend on the current size: the extra height of
// the open state holds the tuner panel.

#include "VelmoraEditor.h"

using namespace velmora::controls;

// Direct children of the window use window coordinates, and paint() draws its boxes and captions
// at matching fixed numbers, so moving a control usually means moving its backdrop too.
void VelmoraEditor::resized()
{
    presetBox.setBounds (600, 20, 210, 32);
    saveButton.setBounds (820, 20, 65, 32);
    saveAsButton.setBounds (892, 20, 83, 32);
    resetButton.setBounds (985, 20, 65, 32);
    renameButton.setBounds (820, 58, 65, 27);
    deleteButton.setBounds (892, 58, 83, 27);

    sliders[inputTrim].setBounds (25, 255, 120, 132);
    sliderLabels[inputTrim].setBounds (25, 389, 120, 21);
    sliders[outputLevel].setBounds (935, 255, 120, 132);
    sliderLabels[outputLevel].setBounds (935, 389, 120, 21);

    // The label lies inside the slider's bounds, between dial and value: the slider ends at 335,
    // its 25-pixel text box starts at 310, and the label covers 283 to 308.
    sliders[threshold].setBounds (170, 160, 106, 175);
    sliderLabels[threshold].setBounds (170, 283, 106, 25);
    sliders[speed].setBounds (281, 160, 106, 175);
    sliderLabels[speed].setBounds (281, 283, 106, 25);

    // The three frequency knobs sit 120 pixels apart.
    for (int k = 0; k < 3; ++k)
    {
        // Counts on lowCut, midFreq and highCut having consecutive indices. The columns start at
        // 415, 535 and 655.
        const auto index = (size_t) (lowCut + k);
        sliders[index].setBounds (415 + 120 * k, 160, 110, 175);
        sliderLabels[index].setBounds (415 + 120 * k, 283, 110, 25);
    }

    sliders[midGain].setBounds (535, 358, 110, 45);
    sliderLabels[midGain].setBounds (535, 337, 110, 20);

    gateSwitch.setBounds (337, 109, 48, 28);
    eqSwitch.setBounds (716, 109, 48, 28);
    gateModeButton.setBounds (208, 367, 139, 29);
    lowSlopeButton.setBounds (419, 358, 102, 32);
    highSlopeButton.setBounds (659, 358, 102, 32);
    tunerOpenButton.setBounds (795, 193, 115, 45);
    tileMuteSwitch.setBounds (828, 350, 48, 28);

    // Inside the tuner panel.
    tunerCloseButton.setBounds (958, 465, 80, 28);
    muteSwitch.setBounds (594, 780, 282, 30);
    strobeButton.setBounds (882, 780, 76, 30);
    needleButton.setBounds (960, 780, 76, 30);
    sliderLabels[reference].setBounds (45, 778, 116, 30);
    sliders[reference].setBounds (165, 782, 190, 26);

    // The five bounds after this one are relative to the dialog's corner, since those components
    // are its children.
    presetPanel.setBounds (285, 135, 510, 245);
    dialogTitle.setBounds (18, 12, 474, 30);
    dialogMessage.setBounds (18, 48, 474, 65);
    nameEditor.setBounds (20, 122, 470, 32);
    okButton.setBounds (286, 189, 95, 32);
    cancelButton.setBounds (391, 189, 95, 32);

    // paint() draws the two panels from these and recognises them by comparing rectangles.
    gateRect = { 160, 96, 235, 319 };
    eqRect = { 405, 96, 370, 319 };
}
