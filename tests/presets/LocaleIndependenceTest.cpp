#include "PresetTestSupport.h"

#include <clocale>
#include <cstdlib>
#include <locale>

// A host may set a locale whose decimal separator is a comma, for the C library (setlocale) and
// for C++ streams (std::locale::global). Stored numbers are read and written with "." regardless.
namespace
{
using namespace presettest;

// German, with a comma as the decimal point, by the name each C library knows it by.
#if defined(_WIN32)
constexpr const char* commaLocale = "German_Germany.1252";
#else
constexpr const char* commaLocale = "de_DE.UTF-8";
#endif

class CommaDecimalLocale : public ::testing::Test
{
protected:
    void SetUp() override
    {
        previousC = std::setlocale (LC_ALL, nullptr);
        if (std::setlocale (LC_ALL, commaLocale) == nullptr)
            GTEST_SKIP() << commaLocale << " is not installed (scripts/install-deps.sh test generates it)";

        try
        {
            previousCpp = std::locale::global (std::locale (commaLocale));
        }
        catch (const std::runtime_error&)
        {
            // The C library has it but the C++ library cannot use it: the C side alone is tested.
        }

        char* end = nullptr;
        const char* text = "440.0";
        std::strtod (text, &end);
        ASSERT_EQ (end, text + 3) << "the locale reads a comma as the decimal point";
    }

    void TearDown() override
    {
        std::locale::global (previousCpp);
        std::setlocale (LC_ALL, previousC.c_str());
    }

    std::string previousC;
    std::locale previousCpp;
};

TEST_F (CommaDecimalLocale, SessionStateRoundTrips)
{
    VelmoraProcessor source;
    setAll (source, sourceValues);
    source.getPresetManager().setPresetName ("Comma");
    juce::MemoryBlock block;
    source.getStateInformation (block);

    const auto text = blockText (block);
    EXPECT_NE (text.find (R"(<PARAM id="input" value="-6.5"/>)"), std::string::npos) << text;
    EXPECT_NE (text.find (R"(<PARAM id="reference" value="432.0"/>)"), std::string::npos) << text;

    VelmoraProcessor restored;
    makeBaseline (restored);
    restore (restored, block);
    expectValues (restored, sourceValues);
    EXPECT_EQ (restored.getPresetManager().getPresetName(), "Comma");
}

TEST_F (CommaDecimalLocale, PresetRoundTrips)
{
    ScratchFolder scratch;
    VelmoraProcessor source;
    setAll (source, sourceValues);
    const auto file = scratch.file ("Comma.velmora");
    ASSERT_TRUE (source.getPresetManager().savePresetFile (file));
    EXPECT_TRUE (file.loadFileAsString().contains ("<PARAM id=\"input\" value=\"-6.5\"/>"));

    VelmoraProcessor loaded;
    makeBaseline (loaded);
    ASSERT_TRUE (loaded.getPresetManager().loadPresetFile (file));
    expectValues (loaded, sourceValues);
}

// Stored text written elsewhere, with the numbers in every form a stored value may take.
TEST_F (CommaDecimalLocale, StoredTextIsAcceptedAsEverywhere)
{
    auto xml = sourceStateXml();
    xml->setAttribute ("schemaVersion", "2.0");
    paramChild (*xml, "output")->setAttribute ("value", " 3.2 ");
    paramChild (*xml, "reference")->setAttribute ("value", "4.32e2");
    paramChild (*xml, "gateOn")->setAttribute ("value", ".0");

    VelmoraProcessor p;
    restore (p, wrap (*xml));
    expectValues (p, sourceValues);

    // What a comma locale would write is not a number here either.
    paramChild (*xml, "output")->setAttribute ("value", "3,2");
    VelmoraProcessor q;
    makeBaseline (q);
    const auto before = snapshot (q);
    restore (q, wrap (*xml));
    EXPECT_EQ (snapshot (q), before);
}
} // namespace
