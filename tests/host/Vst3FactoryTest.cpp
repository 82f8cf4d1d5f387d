// Reads the class information straight from the bundle's VST3 factory, as a host's scanner does.

#include "BundleLocation.h"

#include <gtest/gtest.h>
#include <juce_core/juce_core.h>

#include <pluginterfaces/base/ipluginbase.h>

#include <array>
#include <cstring>

namespace
{
using namespace Steinberg;

juce::File bundleBinary()
{
    const juce::File bundle (velmora::hosttest::vst3Bundle());
#if JUCE_WINDOWS
    return bundle.getChildFile ("Contents/x86_64-win/Velmora.vst3");
#else
    return bundle.getChildFile ("Contents").getChildFile ("x86_64-linux").getChildFile ("Velmora.so");
#endif
}

// Packs the four words into bytes, most significant first, so "Qrvn" appears as those four letters
// in order. Under COM_COMPATIBLE the swaps reverse the first word and each half of the second:
// 0xABCDEF01 becomes 01 EF CD AB, and 0x9182FAEB becomes 82 91 EB FA. Both strings need at least
// four characters.
std::array<unsigned char, 16> classId (uint32 a, uint32 b, const char* c, const char* d)
{
    const auto fourCC = [] (const char* s) { return (uint32) ((uint8) s[0] << 24 | (uint8) s[1] << 16 | (uint8) s[2] << 8 | (uint8) s[3]); };
    const uint32 words[] = { a, b, fourCC (c), fourCC (d) };
    std::array<unsigned char, 16> id {};
    for (int w = 0; w < 4; ++w)
        for (int i = 0; i < 4; ++i)
            id[(size_t) (w * 4 + i)] = (unsigned char) (words[w] >> (24 - 8 * i));
#if COM_COMPATIBLE
    // Windows stores the first three fields of a GUID little-endian.
    std::swap (id[0], id[3]);
    std::swap (id[1], id[2]);
    std::swap (id[4], id[5]);
    std::swap (id[6], id[7]);
#endif
    return id;
}

class Vst3Factory : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE (bundleBinary().existsAsFile()) << bundleBinary().getFullPathName();
        ASSERT_TRUE (library.open (bundleBinary().getFullPathName()));
#if ! JUCE_WINDOWS && ! JUCE_MAC
        using Entry = bool (*) (void*);
        auto entry = (Entry) library.getFunction ("ModuleEntry");
        ASSERT_NE (entry, nullptr);
        ASSERT_NE (library.getFunction ("ModuleExit"), nullptr);
        // On Linux the module entry has to run before the factory is requested, and it takes the
        // loaded library's own handle.
        ASSERT_TRUE (entry (library.getNativeHandle()));
#endif
        using GetFactory = IPluginFactory* (PLUGIN_API*) ();
        auto get = (GetFactory) library.getFunction ("GetPluginFactory");
        ASSERT_NE (get, nullptr);
        factory = get();
        ASSERT_NE (factory, nullptr);
    }

    // GoogleTest calls this even when an assertion in SetUp has failed, hence the null tests. The
    // factory is released before ModuleExit, and the library member closes only afterwards, so the
    // plug-in's code is still loaded for both calls.
    void TearDown() override
    {
        if (factory != nullptr)
            factory->release();
#if ! JUCE_WINDOWS && ! JUCE_MAC
        if (auto exitFn = (bool (*)()) library.getFunction ("ModuleExit"))
            exitFn();
#endif
    }

    juce::DynamicLibrary library;
    IPluginFactory* factory = nullptr;
};

TEST_F (Vst3Factory, FactoryInfoAndClassIdentity)
{
    PFactoryInfo info {};
    ASSERT_EQ (factory->getFactoryInfo (&info), kResultOk);
    EXPECT_STREQ (info.vendor, "Quorvane.");
    EXPECT_STREQ (info.url, "");
    EXPECT_STREQ (info.email, "");
    EXPECT_EQ (info.flags, PFactoryInfo::kUnicode);

    ASSERT_EQ (factory->countClasses(), 2);

    IPluginFactory2* factory2 = nullptr;
    // INLINE_UID lays the words out in the platform's byte order, the same difference that classId
    // handles with its swaps.
    const TUID iid2 = INLINE_UID (0x0007B650, 0xF24B4C0B, 0xA464EDB9, 0xF00B2ABB);
    ASSERT_EQ (factory->queryInterface (iid2, (void**) &factory2), kResultOk);
    ASSERT_NE (factory2, nullptr);

    struct Expected
    {
        const char* category;
        std::array<unsigned char, 16> cid;
    };
    // Listed in factory order, since the loop compares by index; the two ids differ only in their
    // second word.
    const Expected expected[] = {
        { "Audio Module Class", classId (0xABCDEF01, 0x9182FAEB, "Qrvn", "Vlmr") },
        { "Component Controller Class", classId (0xABCDEF01, 0x1234ABCD, "Qrvn", "Vlmr") },
    };

    for (int i = 0; i < 2; ++i)
    {
        PClassInfo2 ci {};
        ASSERT_EQ (factory2->getClassInfo2 (i, &ci), kResultOk);
        SCOPED_TRACE (ci.category);
        EXPECT_STREQ (ci.category, expected[i].category);
        // Class ids are raw bytes that may contain zeros, so all 16 are compared rather than
        // treated as a string.
        EXPECT_EQ (std::memcmp (ci.cid, expected[i].cid.data(), 16), 0);
        EXPECT_STREQ (ci.name, "Velmora");
        EXPECT_STREQ (ci.vendor, "Quorvane.");
        EXPECT_STREQ (ci.version, VELMORA_VERSION);
        EXPECT_STREQ (ci.subCategories, "Fx|Tools");
        EXPECT_EQ (ci.cardinality, PClassInfo::kManyInstances);
        EXPECT_EQ (ci.classFlags, 0u);
        // The SDK version string follows the SDK bundled with the JUCE in use.
        EXPECT_EQ (std::strncmp (ci.sdkVersion, "VST 3.", 6), 0) << ci.sdkVersion;
    }
    // queryInterface handed over its own reference, separate from the one TearDown releases.
    factory2->release();
}
} // namespace
