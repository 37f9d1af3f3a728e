// Turns the command line's NAME=VALUE into a parameter index and a
// normalised value. VALUE is read as the user reads the parameter: a number
// in the unit the plug-in shows it in ("0.8" or "0.8Hz", "-3dB", "617ms",
// "2kHz"; a parameter shown in two scales needs the unit), one of the texts
// it shows, case and spaces aside ("Tremolo", "Front Side", "Ch 2" or "2"),
// or, marked so that it cannot be typed by accident, a normalised value
// ("@0.8"). Units and texts are found by reading the plug-in's own display
// over the whole range on a scratch instance, so the instance that renders
// never sees the probing.
#pragma once

#include "apps/zyl-render/HostedEffect.h"

#include <memory>
#include <string>
#include <utility>
#include <vector>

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
    // What the plug-in shows for `value`: "Tremolo", "0.80 Hz".
    std::string valueText(int index, float value);

  private:
    struct Sample
    {
        float value;
        std::string display;
        std::string label;
    };
    // Everything the display shows over the range: its texts and the units
    // of its numbers ("" for plain numbers), each once, in order.
    struct Shown
    {
        std::vector<std::string> texts;
        std::vector<std::string> units;
    };
    Sample probe(int index, float value);
    HostedEffect& scratchEffect();
    Shown survey(int index);
    static std::string choices(const Shown& shown);
    float resolveText(int index, const std::string& valueText, bool& found);
    float resolveNumber(int index, const std::string& valueText);

    HostedEffect& effect_;
    EffectFactory makeScratch_;
    std::unique_ptr<HostedEffect> scratch_;
};
