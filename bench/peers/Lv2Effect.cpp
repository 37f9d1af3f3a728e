/*
 * Loads an LV2 plug-in by URI through lilv, starts it with URI map and unmap features, connects
 * every port to a buffer this object owns, and activates it. World holds the lilv world, the
 * instance and the URI table the plug-in maps into. The constructor sorts each port: audio ports
 * get a float buffer of maxBlockFrames, atom ports a fixed byte buffer holding a sequence, and
 * everything else one float at its default. setControl writes those floats by symbol. run resets
 * each atom output's capacity and then calls the instance once.
 */
#include "bench/peers/Lv2Effect.h"

#include <lilv/lilv.h>
#include <lv2/atom/atom.h>
#include <lv2/urid/urid.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <stdexcept>

namespace
{
// Bytes per atom port buffer; an output's capacity is this less the LV2_Atom header.
constexpr std::size_t kAtomBufferBytes = 8192;
} // namespace

// The lilv world, the instance and the URID map the plug-ins may ask for.
struct Lv2Effect::World
{
    LilvWorld* lilv = nullptr;
    LilvInstance* instance = nullptr;
    std::map<std::string, LV2_URID> ids;
    // The empty first entry means the first mapped URI gets id 1, so id 0 is never given to a URI.
    std::vector<std::string> names{""};
    LV2_URID_Map map{this, &World::mapUri};
    LV2_URID_Unmap unmap{this, &World::unmapUri};
    LV2_Feature mapFeature{LV2_URID__map, &map};
    LV2_Feature unmapFeature{LV2_URID__unmap, &unmap};
    // A null-terminated list handed to instantiate; map and unmap carry this World as their
    // handle, and World stays in place behind its unique_ptr.
    const LV2_Feature* features[3] = {&mapFeature, &unmapFeature, nullptr};

    // Returns the known id, or appends the URI so its id is its index: with names holding the
    // empty entry and two URIs, a new URI gets 3.
    static LV2_URID mapUri(LV2_URID_Map_Handle handle, const char* uri)
    {
        auto& w = *static_cast<World*>(handle);
        const auto found = w.ids.find(uri);
        if (found != w.ids.end()) return found->second;
        w.names.emplace_back(uri);
        const auto id = static_cast<LV2_URID>(w.names.size() - 1);
        w.ids.emplace(uri, id);
        return id;
    }
    static const char* unmapUri(LV2_URID_Unmap_Handle handle, LV2_URID id)
    {
        auto& w = *static_cast<World*>(handle);
        // Ids never handed out give nullptr; id 0 gives the empty string.
        return id < w.names.size() ? w.names[id].c_str() : nullptr;
    }
    // The instance is deactivated and freed before the world it came from.
    ~World()
    {
        if (instance != nullptr)
        {
            lilv_instance_deactivate(instance);
            lilv_instance_free(instance);
        }
        if (lilv != nullptr) lilv_world_free(lilv);
    }
};

Lv2Effect::Lv2Effect(const std::string& uri, double sampleRateHz, int maxBlockFrames)
    : world(std::make_unique<World>())
{
    world->lilv = lilv_world_new();
    lilv_world_load_all(world->lilv);
    LilvNode* uriNode = lilv_new_uri(world->lilv, uri.c_str());
    const LilvPlugin* plugin =
        lilv_plugins_get_by_uri(lilv_world_get_all_plugins(world->lilv), uriNode);
    lilv_node_free(uriNode);
    // If this throws, the World already built is destroyed, freeing the lilv world.
    if (plugin == nullptr) throw std::runtime_error(uri + " is not installed");
    LilvNode* nameNode = lilv_plugin_get_name(plugin);
    pluginName = lilv_node_as_string(nameNode);
    lilv_node_free(nameNode);

    world->instance = lilv_plugin_instantiate(plugin, sampleRateHz, world->features);
    if (world->instance == nullptr) throw std::runtime_error(uri + " does not start");

    LilvNode* audio = lilv_new_uri(world->lilv, LILV_URI_AUDIO_PORT);
    LilvNode* control = lilv_new_uri(world->lilv, LILV_URI_CONTROL_PORT);
    LilvNode* input = lilv_new_uri(world->lilv, LILV_URI_INPUT_PORT);
    LilvNode* atom = lilv_new_uri(world->lilv, LV2_ATOM__AtomPort);
    const std::uint32_t ports = lilv_plugin_get_num_ports(plugin);
    // Sized once, one entry per port index and never resized afterwards, so the &controls[p]
    // pointers handed to the plug-in stay valid.
    controls.assign(ports, 0.0f);
    symbols.assign(ports, "");
    isControlInput.assign(ports, false);
    std::vector<float> defaults(ports, 0.0f);
    // Ports without a default are left as NaN here; they are replaced by 0 below.
    lilv_plugin_get_port_ranges_float(plugin, nullptr, nullptr, defaults.data());
    const LV2_URID sequence = World::mapUri(world.get(), LV2_ATOM__Sequence);
    const LV2_URID chunk = World::mapUri(world.get(), LV2_ATOM__Chunk);

    for (std::uint32_t p = 0; p < ports; ++p)
    {
        const LilvPort* port = lilv_plugin_get_port_by_index(plugin, p);
        symbols[p] = lilv_node_as_string(lilv_port_get_symbol(plugin, port));
        const bool isInput = lilv_port_is_a(plugin, port, input);
        if (lilv_port_is_a(plugin, port, audio))
        {
            auto& list = isInput ? inputs : outputs;
            // Growing the outer list moves the inner vectors, and their data stays where the port
            // points; run must not exceed maxBlockFrames.
            list.emplace_back(static_cast<std::size_t>(maxBlockFrames), 0.0f);
            lilv_instance_connect_port(world->instance, p, list.back().data());
        }
        else if (lilv_port_is_a(plugin, port, atom))
        {
            atomBuffers.emplace_back(kAtomBufferBytes, 0);
            auto* seq = reinterpret_cast<LV2_Atom_Sequence*>(atomBuffers.back().data());
            if (isInput)
            {
                // An empty input sequence: its size covers only the body header, so it carries no
                // events.
                seq->atom.size = sizeof(LV2_Atom_Sequence_Body);
                seq->atom.type = sequence;
            }
            else
            {
                atomOutputs.push_back(atomBuffers.size() - 1);
                // An output starts typed Chunk, with its size giving the space the plug-in may
                // write.
                seq->atom.size = kAtomBufferBytes - sizeof(LV2_Atom);
                seq->atom.type = chunk;
            }
            lilv_instance_connect_port(world->instance, p, seq);
        }
        else
        {
            // Controls (and anything else) get one float each, at the default.
            controls[p] = std::isnan(defaults[p]) ? 0.0f : defaults[p];
            isControlInput[p] = isInput && lilv_port_is_a(plugin, port, control);
            lilv_instance_connect_port(world->instance, p, &controls[p]);
        }
    }
    lilv_node_free(audio);
    lilv_node_free(control);
    lilv_node_free(input);
    lilv_node_free(atom);
    // Activated only after every port is connected.
    lilv_instance_activate(world->instance);
}

Lv2Effect::~Lv2Effect() = default;

bool Lv2Effect::setControl(const std::string& symbol, float value)
{
    // The first input control with that symbol wins.
    for (std::size_t p = 0; p < symbols.size(); ++p)
        if (symbols[p] == symbol && isControlInput[p])
        {
            controls[p] = value;
            return true;
        }
    return false;
}

void Lv2Effect::run(int frames)
{
    // Output sequences must announce their capacity before every run.
    for (std::size_t a : atomOutputs)
        reinterpret_cast<LV2_Atom*>(atomBuffers[a].data())->size =
            static_cast<std::uint32_t>(kAtomBufferBytes - sizeof(LV2_Atom));
    lilv_instance_run(world->instance, static_cast<std::uint32_t>(frames));
}
