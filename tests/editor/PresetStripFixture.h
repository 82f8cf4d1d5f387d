#pragma once

#include "EditorFixture.h"
#include "presets/PresetTestSupport.h"

#include <algorithm>
#include <array>
#include <vector>

// A processor and its editor over a scratch preset folder of their own, with what a user does to
// the preset strip and its dialog, and what the user then sees.
struct PresetRig
{
    presettest::ScratchFolder scratch;
    juce::File folder = scratch.file ("Presets");
    VelmoraProcessor processor;
    std::unique_ptr<VelmoraEditor> editor;

    PresetRig() { folder.createDirectory(); }

    VelmoraEditor& openEditor()
    {
        editor = std::make_unique<VelmoraEditor> (processor, folder);
        editor->setVisible (true);
        return *editor;
    }

    PresetBar& bar() const { return editor->getPresetBar(); }
    PresetPanel& dialog() const { return editor->getPresetPanel(); }

    void tick (int ticks = 1)
    {
        for (int i = 0; i < ticks; ++i)
            editor->timerCallback();
    }

    // A preset file as the plug-in writes it, holding the given values.
    juce::File writePreset (const juce::String& name,
                            const std::array<presettest::PlainValue, presettest::numParams>& values = presettest::sourceValues)
    {
        VelmoraProcessor source;
        presettest::setAll (source, values);
        const auto file = folder.getChildFile (name + ".velmora");
        EXPECT_TRUE (source.getPresetManager().savePresetFile (file)) << name;
        return file;
    }

    // A user's click lands on whatever lies on top at the component's centre, and disabled
    // controls ignore it.
    testing::AssertionResult reachable (juce::Component& c)
    {
        const auto* hit = editor->getComponentAt (editor->getLocalPoint (&c, c.getLocalBounds().getCentre()));
        if (hit != &c && ! c.isParentOf (hit))
            return testing::AssertionFailure() << "\"" << c.getName() << "\" is hidden or covered";
        if (! c.isEnabled())
            return testing::AssertionFailure() << "\"" << c.getName() << "\" is disabled";
        return testing::AssertionSuccess();
    }

    testing::AssertionResult press (juce::Button& b)
    {
        auto result = reachable (b);
        if (result)
            click (b);
        return result << " (" << b.getButtonText() << ")";
    }

    // Picks the item from the dropdown's menu. The menu reports the pick only when it differs
    // from the selected item, as here.
    testing::AssertionResult pick (const juce::String& itemText)
    {
        auto& box = bar().presetBox;
        if (auto result = reachable (box); ! result)
            return result;
        for (int i = 0; i < box.getNumItems(); ++i)
        {
            if (box.getItemText (i) == itemText)
            {
                box.setSelectedId (box.getItemId (i), juce::sendNotificationSync);
                return testing::AssertionSuccess();
            }
        }
        return testing::AssertionFailure() << "no item \"" << itemText << "\"";
    }

    // Typing into the name field, which replaces the selected text and obeys the field's limit.
    testing::AssertionResult type (const juce::String& text)
    {
        auto& field = dialog().nameEditor;
        if (auto result = reachable (field); ! result)
            return result;
        field.insertTextAtCaret (text);
        return testing::AssertionSuccess();
    }

    std::vector<juce::String> items() const
    {
        std::vector<juce::String> texts;
        for (int i = 0; i < bar().presetBox.getNumItems(); ++i)
            texts.push_back (bar().presetBox.getItemText (i));
        return texts;
    }

    juce::String selectedItem() const
    {
        const auto& box = bar().presetBox;
        return box.getSelectedId() == 0 ? juce::String ("(none)") : box.getItemText (box.getSelectedItemIndex());
    }

    bool dialogShown() const { return dialog().isVisible(); }

    // The names of everything directly inside the folder, sorted.
    std::vector<juce::String> folderContents() const
    {
        std::vector<juce::String> names;
        for (const auto& f : folder.findChildFiles (juce::File::findFilesAndDirectories, false, "*"))
            names.push_back (f.getFileName());
        std::sort (names.begin(), names.end());
        return names;
    }

    std::array<float, presettest::numParams> controls()
    {
        std::array<float, presettest::numParams> values {};
        for (std::size_t i = 0; i < presettest::numParams; ++i)
            values[i] = testutil::plainValue (processor, velmora::parameterDefinitions[i].id);
        return values;
    }
};

// Fixed texts the user sees.
namespace presettext
{
inline const juce::String savePrompt ("Enter a name for these settings. It will appear in the preset dropdown.");
inline const juce::String renamePrompt ("Enter a new name. The saved settings will be kept.");
inline const juce::String loadFailed ("Could not load this preset. Your settings have been kept.");
inline const juce::String saveFailed ("Could not save this preset. Check that the preset folder is writable.");
inline const juce::String folderFailed ("Could not create the user preset folder.");
inline const juce::String saveNameRefused (
    "Use 1-80 characters and avoid reserved names or filename characters such as / \\ : * ? < > |.");
inline const juce::String renameNameRefused ("Choose a valid preset name of 1-80 characters.");
inline const juce::String nameInUse ("That name is already in use. Choose a different name.");
} // namespace presettext

class PresetStripTest : public testing::Test
{
protected:
    PresetRig rig;
};
