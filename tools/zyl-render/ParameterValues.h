// Turns the command line's NAME=VALUE into a parameter index and a
// normalised value. VALUE is a normalised number 0..1, a number with the
// unit the plug-in shows ("0.8Hz", "-3dB", "617ms", "2kHz"), or one of the
// texts it shows ("Tremolo", "Tube"). Units and texts are found by reading
// the plug-in's own display over the whole range on a scratch instance, so
// the instance that renders never sees the probing.
#pragma once

#include "tools/zyl-render/HostedEffect.h"

#include <memory>
#include <string>
#include <utility>

struct ParameterAssignment
{
    int index = 0;
    float value = 0.0f;
};

// "NAME=VALUE" -> (NAME, VALUE), both trimmed; throws RenderError without '='.
std::pair<std::string, std::string> splitAssignment(const std::string& text);

class ParameterValues
{
  public:
    // `effect` names the parameters; `makeScratch` makes the probing
    // instance, on first need only.
    ParameterValues(HostedEffect& effect, EffectFactory makeScratch);

    // Throws RenderError naming the nearest parameter names.
    int indexOf(const std::string& name);
    // Throws RenderError when the value is out of range, has a unit the
    // parameter does not show, or matches no display text.
    float resolve(int index, const std::string& valueText);
    ParameterAssignment resolve(const std::string& assignment);

  private:
    struct Sample
    {
        float value;
        std::string display;
        std::string label;
    };
    Sample probe(int index, float value);
    HostedEffect& scratchEffect();
    float resolveText(int index, const std::string& valueText, bool& found);
    float resolveWithUnit(int index, const std::string& valueText);

    HostedEffect& effect;
    EffectFactory makeScratch;
    std::unique_ptr<HostedEffect> scratch;
};
