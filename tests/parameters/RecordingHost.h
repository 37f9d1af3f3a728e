#pragma once

#include "parameters/ParameterMapping.h"

#include <vector>

// Stands in for the effect around the parameter door: records every call of
// the common tail and runs setParameterAutomated through the door again, as
// the effect does.
class RecordingHost : public param::ParameterHost
{
  public:
    struct Call
    {
        int index;
        float value;
        bool operator==(const Call&) const = default;
    };

    void automate(int index, float value) override
    {
        automated.push_back({index, value});
        if (mapping) mapping->setParameter(index, value);
    }
    bool isLoadingPreset() const override { return loading; }
    void storeInCurrentPreset(int index, float value) override
    {
        currentPreset.push_back({index, value});
    }
    void storeInAllPresets(int index, float value) override
    {
        allPresets.push_back({index, value});
    }
    void notifyEditor(int index, float value) override { editor.push_back({index, value}); }

    void clear()
    {
        automated.clear();
        currentPreset.clear();
        allPresets.clear();
        editor.clear();
    }

    param::ParameterMapping* mapping = nullptr;
    bool loading = false;
    std::vector<Call> automated, currentPreset, allPresets, editor;
};

// A mapping without an engine, wired to a recording host.
struct DoorFixture
{
    DoorFixture() { host.mapping = &mapping; }

    RecordingHost host;
    param::ParameterMapping mapping{host, nullptr};
};
