#pragma once

#include <lilv/lilv.h>
#include <lv2/atom/atom.h>
#include <lv2/atom/forge.h>
#include <lv2/options/options.h>
#include <lv2/urid/urid.h>

#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

// A small LV2 host on lilv, the library Linux hosts (Ardour, Carla, jalv) load plug-ins with. It
// loads one bundle, offers the features a JUCE plug-in requires (URID map, options with the
// block length, bounded block length) and runs an instance over float buffers, feeding parameter
// changes in as patch:Set messages the way hosts automate plug-ins without control ports.
namespace lv2host
{
class UridMap
{
public:
    UridMap();
    LV2_URID map (const char* uri);
    const char* unmap (LV2_URID urid);

    LV2_URID_Map mapFeatureData {};
    LV2_URID_Unmap unmapFeatureData {};

private:
    std::mutex lock; // mapping happens off the audio thread, while an instance is made
    std::vector<std::string> uris;
};

class World
{
public:
    explicit World (const std::string& bundleFolder);
    ~World();
    World (const World&) = delete;
    World& operator= (const World&) = delete;

    const LilvPlugin* findPlugin (const char* uri) const;
    LilvWorld* get() const noexcept { return world; }

private:
    LilvWorld* world = nullptr;
};

struct ParameterChange
{
    std::string propertyUri;
    float value;
};

class Instance
{
public:
    Instance (World& world, const LilvPlugin* plugin, double sampleRate, int maxBlockSize);
    ~Instance();
    Instance (const Instance&) = delete;
    Instance& operator= (const Instance&) = delete;

    bool isValid() const noexcept { return instance != nullptr; }
    int numAudioInputs() const noexcept { return (int) audioIns.size(); }
    int numAudioOutputs() const noexcept { return (int) audioOuts.size(); }

    // Queues patch:Set messages for the next run.
    void queueParameterChanges (const std::vector<ParameterChange>& changes);
    // Runs one block: inputs and outputs are one pointer per audio port.
    void run (const float* const* inputs, float* const* outputs, int numFrames);

    // The plug-in's state as Turtle text, as a host writes it into a session.
    std::string saveState();
    bool restoreState (const std::string& turtle);

    // The value the plug-in writes to its control output port with this symbol.
    float controlOutput (const char* symbol) const;

private:
    void resetAtomPorts();

    World& world;
    const LilvPlugin* plugin;
    UridMap urids;
    std::vector<std::pair<int, float*>> audioIns, audioOuts;
    std::vector<float> controlValues;
    std::vector<std::vector<std::uint64_t>> atomBuffers; // 64-bit aligned, as atoms must be
    int atomInPort = -1, atomOutPort = -1;
    LV2_Atom_Forge forge {};
    LV2_URID sequenceType = 0, chunkType = 0; // mapped ahead: the map locks, and run must not
    std::int32_t maxBlock = 0, minBlock = 1;
    float rate = 0.0f;
    std::vector<LV2_Options_Option> options;
    LV2_Feature mapFeature {}, unmapFeature {}, optionsFeature {}, boundedFeature {};
    std::vector<const LV2_Feature*> features;
    LilvInstance* instance = nullptr;
};
} // namespace lv2host
