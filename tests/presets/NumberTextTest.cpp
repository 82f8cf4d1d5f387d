#include "core/presets/NumberText.h"

#include <juce_core/juce_core.h>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include <clocale>
#include <cstdlib>
#include <random>
#include <string>

namespace
{
// What the stored-number check must match: strtod consuming the whole text in the "C" locale.
bool strtodTakesAll (const std::string& text)
{
    const std::string previous = std::setlocale (LC_NUMERIC, nullptr);
    std::setlocale (LC_NUMERIC, "C");
    char* end = nullptr;
    std::strtod (text.c_str(), &end);
    std::setlocale (LC_NUMERIC, previous.c_str());
#if defined(_WIN32)
    // Windows' C runtime also takes other characters than letters, digits and '_' inside
    // "nan(...)"; C allows only those, and so does the stored-number check.
    const auto open = text.find ('(');
    if (open != std::string::npos && text.find_first_not_of ("0123456789abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ_)", open + 1) != std::string::npos)
        return false;
#endif
    return end != text.c_str() && *end == '\0';
}

TEST (NumberText, AcceptsExactlyWhatStrtodReadsWhole)
{
    const char* const cases[] = {
        "0", "440.0", "-6.5", "+3", ".5", "5.", "1e3", "1E-3", "1e+3", "007", "-0",
        "0x1p3", "0X1.8P-2", "0x.8", "0xA", "-0x10", "inf", "-INF", "Infinity", "nan", "NaN(123_abc)", "nan()",
        " 1", "\t\n1",
        "", " ", ".", "-", "+-1", "1e", "1e+", "1.2.3", "12dB", "1,5", "440,0", "1 ", "0x", "0x.", "0xg", "0x1p",
        "infin", "infinityx", "nan(", "nan(1", "nan(a-b)", "e5", "--1", "1e5.0", "0x1.8p3.0",
    };
    for (const std::string text : cases)
        EXPECT_EQ (velmora::isCompleteNumberText (text), strtodTakesAll (text)) << '"' << text << '"';
}

// Random short texts built from the characters that matter to the grammar.
TEST (NumberText, AgreesWithStrtodOnRandomTexts)
{
    const std::string alphabet = "0123456789.+-eEpPxXaAfFiInNtTyY()_ ,";
    std::mt19937 random (12345);
    std::uniform_int_distribution<std::size_t> length (1, 8), pick (0, alphabet.size() - 1);

    int disagreements = 0;
    for (int i = 0; i < 200000 && disagreements < 10; ++i)
    {
        std::string text;
        for (auto n = length (random); n > 0; --n)
            text += alphabet[pick (random)];

        if (velmora::isCompleteNumberText (text) != strtodTakesAll (text))
        {
            ADD_FAILURE() << '"' << text << '"';
            ++disagreements;
        }
    }
}
// Written numbers must stay the text the framework writes in the "C" locale, which stored files
// and hosts' projects already hold (tests run in the "C" locale).
TEST (NumberText, FormatsLikeTheFramework)
{
    std::vector<double> values = { 0.0, -0.0, 1.0, -1.0, 440.0, -6.5, 0.1, 0.05, 12.5, 999999.0, 1.0e6, -2.5e6,
                                   1.0e-5, 1.5e-5, 9.99e-6, 123456.789, 1.0e-4, 2.0e-3, 0.0123, 3.0e21, 1.0e-300,
                                   std::numeric_limits<double>::max(), std::numeric_limits<double>::denorm_min() };
    for (const float f : { -42.3f, 3.2f, 120.0f * 1.0000001f, 88.8f, 445.5f, 0.9995f, -4.4f, 6500.0f, 15000.0f })
        values.push_back (f);

    std::mt19937 random (7);
    std::uniform_real_distribution<double> mantissa (-10.0, 10.0);
    std::uniform_int_distribution<int> exponent (-12, 12);
    for (int i = 0; i < 20000; ++i)
        values.push_back (mantissa (random) * std::pow (10.0, exponent (random)));

    for (const auto v : values)
        ASSERT_EQ (velmora::formatNumberText (v), juce::var (v).toString().toStdString()) << v;
}
} // namespace
