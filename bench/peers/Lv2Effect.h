// An LV2 effect run through liblilv as a black box, for the side-by-side
// speed table: every audio port on a buffer, every control at its default,
// event inputs empty.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class Lv2Effect
{
  public:
    // Throws std::runtime_error when the plug-in is not installed or does not start.
    Lv2Effect(const std::string& uri, double sampleRateHz, int maxBlockFrames);
    ~Lv2Effect();
    Lv2Effect(const Lv2Effect&) = delete;
    Lv2Effect& operator=(const Lv2Effect&) = delete;

    int numInputs() const { return static_cast<int>(inputs.size()); }
    int numOutputs() const { return static_cast<int>(outputs.size()); }
    std::string name() const { return pluginName; }

    // Sets an input control by its symbol; false when there is none.
    bool setControl(const std::string& symbol, float value);
    // The buffers the ports are connected to, one per audio port.
    float* input(int channel) { return inputs[static_cast<std::size_t>(channel)].data(); }
    const float* output(int channel) const
    {
        return outputs[static_cast<std::size_t>(channel)].data();
    }
    // One run call on the connected buffers, nothing else.
    void run(int frames);

  private:
    struct World;
    std::unique_ptr<World> world;
    std::string pluginName;
    std::vector<std::vector<float>> inputs;
    std::vector<std::vector<float>> outputs;
    std::vector<float> controls; // by port index
    std::vector<std::string> symbols;
    std::vector<bool> isControlInput;
    std::vector<std::vector<std::uint8_t>> atomBuffers;
    std::vector<std::size_t> atomOutputs;
};
