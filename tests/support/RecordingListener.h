// A control listener that records what it hears: every value change (tag
// and value, in order) and the number of begin-edit and end-edit calls.
// Shared by the toolkit's and the editor's control tests.
#pragma once

#include "gui/CControl.h"
#include "gui/CControlListener.h"

#include <cstdint>
#include <functional>
#include <vector>

namespace testsupport
{

struct Heard
{
    int32_t tag;
    float value;
};

class RecordingListener : public CControlListener
{
  public:
    void valueChanged(CControl* control) override
    {
        heard.push_back({control->getTag(), control->getValue()});
        if (onValueChanged) onValueChanged(control);
    }
    void controlBeginEdit(CControl*) override { ++begins; }
    void controlEndEdit(CControl*) override { ++ends; }

    // The values heard, in order.
    std::vector<float> values() const
    {
        std::vector<float> out;
        for (const Heard& h : heard)
            out.push_back(h.value);
        return out;
    }
    void clear()
    {
        heard.clear();
        begins = ends = 0;
    }

    std::vector<Heard> heard;
    int begins = 0;
    int ends = 0;
    // Runs inside valueChanged, after the call has been recorded.
    std::function<void(CControl*)> onValueChanged;
};

} // namespace testsupport
