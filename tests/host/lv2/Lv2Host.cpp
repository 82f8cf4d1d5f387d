/*
 * Loads one LV2 bundle through lilv and drives a plug-in from it block by block. World owns the
 * lilv data and finds the plug-in; Instance builds the feature list, instantiates, connects
 * control and atom ports once and activates, while audio ports are connected again on each run.
 * The plug-in, the atom forge and the state functions share the instance's UridMap, so a URI has
 * one id among them. Queued parameter changes sit in the atom input buffer until the next run,
 * which clears them. A World must outlive its instances, which keep a reference to it.
 */
#include "Lv2Host.h"

#include <lv2/buf-size/buf-size.h>
#include <lv2/parameters/parameters.h>
#include <lv2/patch/patch.h>
#include <lv2/state/state.h>

#include <cmath>

namespace lv2host
{
namespace
{
constexpr std::size_t atomBufferBytes = 16384;

LV2_URID mapThrough (LV2_URID_Map_Handle handle, const char* uri)
{
    return static_cast<UridMap*> (handle)->map (uri);
}

const char* unmapThrough (LV2_URID_Unmap_Handle handle, LV2_URID urid)
{
    return static_cast<UridMap*> (handle)->unmap (urid);
}

// State holds no port values of its own for this plug-in (it has no control input ports that
// carry settings), so these callbacks keep nothing.
const void* noPortValue (const char*, void*, uint32_t* size, uint32_t* type)
{
    *size = 0;
    *type = 0;
    return nullptr;
}

void ignorePortValue (const char*, void*, const void*, uint32_t, uint32_t) {}
} // namespace

UridMap::UridMap()
{
    mapFeatureData = { this, mapThrough };
    unmapFeatureData = { this, unmapThrough };
}

// An id is the URI's position in the list plus one, because LV2 reserves 0 for no id: the first
// URI gets 1, the next new one 2, and asking again for the first returns 1.
LV2_URID UridMap::map (const char* uri)
{
    const std::lock_guard<std::mutex> guard (lock);
    for (std::size_t i = 0; i < uris.size(); ++i)
        if (uris[i] == uri)
            return (LV2_URID) (i + 1);
    uris.emplace_back (uri);
    return (LV2_URID) uris.size();
}

const char* UridMap::unmap (LV2_URID urid)
{
    const std::lock_guard<std::mutex> guard (lock);
    return urid >= 1 && urid <= uris.size() ? uris[urid - 1].c_str() : nullptr;
}

World::World (const std::string& bundleFolder)
    : world (lilv_world_new())
{
    // Only the bundle under test: whatever else is installed on the machine stays out.
    auto folder = bundleFolder;
    // lilv expects a bundle path to end in a slash. empty() is tested first because back() on an
    // empty string is undefined.
    if (folder.empty() || folder.back() != '/')
        folder += '/';
    LilvNode* bundle = lilv_new_file_uri (world, nullptr, folder.c_str());
    lilv_world_load_bundle (world, bundle);
    lilv_node_free (bundle);
}

World::~World()
{
    lilv_world_free (world);
}

const LilvPlugin* World::findPlugin (const char* uri) const
{
    LilvNode* node = lilv_new_uri (world, uri);
    const LilvPlugin* plugin = lilv_plugins_get_by_uri (lilv_world_get_all_plugins (world), node);
    lilv_node_free (node);
    return plugin;
}

Instance::Instance (World& w, const LilvPlugin* p, double sampleRate, int maxBlockSize)
    : world (w), plugin (p), maxBlock (maxBlockSize), rate ((float) sampleRate)
{
    LilvWorld* lw = world.get();
    const auto atomInt = urids.map (LV2_ATOM__Int);
    const auto atomFloat = urids.map (LV2_ATOM__Float);
    // These entries point at the members maxBlock, minBlock and rate, which therefore have to live
    // as long as the plug-in. The all-zero entry ends the list.
    options = {
        { LV2_OPTIONS_INSTANCE, 0, urids.map (LV2_BUF_SIZE__maxBlockLength), sizeof (std::int32_t), atomInt, &maxBlock },
        { LV2_OPTIONS_INSTANCE, 0, urids.map (LV2_BUF_SIZE__minBlockLength), sizeof (std::int32_t), atomInt, &minBlock },
        { LV2_OPTIONS_INSTANCE, 0, urids.map (LV2_BUF_SIZE__nominalBlockLength), sizeof (std::int32_t), atomInt, &maxBlock },
        { LV2_OPTIONS_INSTANCE, 0, urids.map (LV2_PARAMETERS__sampleRate), sizeof (float), atomFloat, &rate },
        { LV2_OPTIONS_INSTANCE, 0, 0, 0, 0, nullptr },
    };
    mapFeature = { LV2_URID__map, &urids.mapFeatureData };
    unmapFeature = { LV2_URID__unmap, &urids.unmapFeatureData };
    optionsFeature = { LV2_OPTIONS__options, options.data() };
    boundedFeature = { LV2_BUF_SIZE__boundedBlockLength, nullptr };
    features = { &mapFeature, &unmapFeature, &optionsFeature, &boundedFeature, nullptr };
    lv2_atom_forge_init (&forge, &urids.mapFeatureData);
    sequenceType = urids.map (LV2_ATOM__Sequence);
    chunkType = urids.map (LV2_ATOM__Chunk);

    instance = lilv_plugin_instantiate (plugin, sampleRate, features.data());
    // A failed start leaves the port lists empty and isValid() false; the destructor then has
    // nothing to deactivate or free.
    if (instance == nullptr)
        return;

    LilvNode* audioClass = lilv_new_uri (lw, LV2_CORE__AudioPort);
    LilvNode* controlClass = lilv_new_uri (lw, LV2_CORE__ControlPort);
    LilvNode* atomClass = lilv_new_uri (lw, LV2_ATOM__AtomPort);
    LilvNode* inputClass = lilv_new_uri (lw, LV2_CORE__InputPort);

    const auto numPorts = lilv_plugin_get_num_ports (plugin);
    // Sized before any port is connected, as the plug-in keeps pointers to the elements and a
    // later resize could move them.
    controlValues.assign (numPorts, 0.0f);
    std::vector<float> defaults (numPorts, 0.0f);
    lilv_plugin_get_port_ranges_float (plugin, nullptr, nullptr, defaults.data());
    for (uint32_t i = 0; i < numPorts; ++i)
    {
        const LilvPort* port = lilv_plugin_get_port_by_index (plugin, i);
        const bool isInput = lilv_port_is_a (plugin, port, inputClass);
        if (lilv_port_is_a (plugin, port, audioClass))
        {
            (isInput ? audioIns : audioOuts).emplace_back ((int) i, nullptr);
        }
        else if (lilv_port_is_a (plugin, port, controlClass))
        {
            // lilv reports NaN for a port without a default; such a port starts at 0.
            controlValues[i] = std::isnan (defaults[i]) ? 0.0f : defaults[i];
            lilv_instance_connect_port (instance, i, &controlValues[i]);
        }
        else if (lilv_port_is_a (plugin, port, atomClass))
        {
            // Growing the outer vector moves the inner ones without moving their storage, so
            // buffers connected earlier stay valid. atomInPort and atomOutPort are positions in
            // this list, not port indices.
            atomBuffers.emplace_back (atomBufferBytes / sizeof (std::uint64_t), 0);
            lilv_instance_connect_port (instance, i, atomBuffers.back().data());
            (isInput ? atomInPort : atomOutPort) = (int) atomBuffers.size() - 1;
        }
    }
    lilv_node_free (audioClass);
    lilv_node_free (controlClass);
    lilv_node_free (atomClass);
    lilv_node_free (inputClass);

    resetAtomPorts();
    lilv_instance_activate (instance);
}

Instance::~Instance()
{
    if (instance != nullptr)
    {
        lilv_instance_deactivate (instance);
        lilv_instance_free (instance);
    }
}

void Instance::resetAtomPorts()
{
    if (atomInPort >= 0)
    {
        auto* sequence = reinterpret_cast<LV2_Atom_Sequence*> (atomBuffers[(std::size_t) atomInPort].data());
        sequence->atom.type = sequenceType;
        // The size leaves out the atom header, so the body alone means a sequence with no events.
        sequence->atom.size = sizeof (LV2_Atom_Sequence_Body);
        sequence->body.unit = 0;
        sequence->body.pad = 0;
    }
    if (atomOutPort >= 0)
    {
        auto* chunk = reinterpret_cast<LV2_Atom*> (atomBuffers[(std::size_t) atomOutPort].data());
        chunk->type = chunkType;
        // The plug-in reads its output capacity here: 16384 bytes less the 8-byte header, 16376.
        // It writes its own atom over this, so the value has to be set again before each run.
        chunk->size = (uint32_t) (atomBufferBytes - sizeof (LV2_Atom));
    }
}

// Writes the sequence from the start of the buffer, so a second call before run() replaces the
// first. It maps URIs, which locks, and so belongs outside the audio path. The plug-in must have
// an atom input port.
void Instance::queueParameterChanges (const std::vector<ParameterChange>& changes)
{
    auto* buffer = reinterpret_cast<std::uint8_t*> (atomBuffers[(std::size_t) atomInPort].data());
    lv2_atom_forge_set_buffer (&forge, buffer, atomBufferBytes);
    LV2_Atom_Forge_Frame sequenceFrame;
    lv2_atom_forge_sequence_head (&forge, &sequenceFrame, 0);
    const auto patchSet = urids.map (LV2_PATCH__Set);
    const auto patchProperty = urids.map (LV2_PATCH__property);
    const auto patchValue = urids.map (LV2_PATCH__value);
    for (const auto& change : changes)
    {
        lv2_atom_forge_frame_time (&forge, 0);
        LV2_Atom_Forge_Frame objectFrame;
        lv2_atom_forge_object (&forge, &objectFrame, 0, patchSet);
        lv2_atom_forge_key (&forge, patchProperty);
        lv2_atom_forge_urid (&forge, urids.map (change.propertyUri.c_str()));
        lv2_atom_forge_key (&forge, patchValue);
        lv2_atom_forge_float (&forge, change.value);
        lv2_atom_forge_pop (&forge, &objectFrame);
    }
    lv2_atom_forge_pop (&forge, &sequenceFrame);
}

void Instance::run (const float* const* inputs, float* const* outputs, int numFrames)
{
    for (std::size_t i = 0; i < audioIns.size(); ++i)
        lilv_instance_connect_port (instance, (uint32_t) audioIns[i].first, const_cast<float*> (inputs[i]));
    for (std::size_t i = 0; i < audioOuts.size(); ++i)
        lilv_instance_connect_port (instance, (uint32_t) audioOuts[i].first, outputs[i]);
    lilv_instance_run (instance, (uint32_t) numFrames);
    // Clears the events just consumed, which would otherwise be sent again, and restores the
    // output capacity.
    resetAtomPorts();
}

std::string Instance::saveState()
{
    LilvState* state = lilv_state_new_from_instance (plugin, instance, &urids.mapFeatureData, nullptr, nullptr,
                                                     nullptr, nullptr, noPortValue, nullptr,
                                                     LV2_STATE_IS_POD | LV2_STATE_IS_PORTABLE, features.data());
    if (state == nullptr)
        return {};
    // The fixed subject URI lets the text of two saves be compared directly. lilv allocates the
    // string, so it is copied and then released with lilv_free.
    char* text = lilv_state_to_string (world.get(), &urids.mapFeatureData, &urids.unmapFeatureData, state,
                                       "urn:velmora-test:state", nullptr);
    std::string result = text != nullptr ? text : "";
    lilv_free (text);
    lilv_state_free (state);
    return result;
}

// False means the text could not be turned into a state, and the instance is left as it was.
bool Instance::restoreState (const std::string& turtle)
{
    LilvState* state = lilv_state_new_from_string (world.get(), &urids.mapFeatureData, turtle.c_str());
    if (state == nullptr)
        return false;
    lilv_state_restore (state, instance, ignorePortValue, nullptr, 0, features.data());
    lilv_state_free (state);
    return true;
}

// Gives what the plug-in last wrote to the port, or the port's starting value before any run; -1
// stands for an unknown symbol.
float Instance::controlOutput (const char* symbol) const
{
    LilvNode* node = lilv_new_string (world.get(), symbol);
    const LilvPort* port = lilv_plugin_get_port_by_symbol (plugin, node);
    lilv_node_free (node);
    return port != nullptr ? controlValues[lilv_port_get_index (plugin, port)] : -1.0f;
}
} // namespace lv2host
