// The library's only exported function, under the two names hosts look for:
// "VSTPluginMain" first, "main" as the fallback of older Linux hosts.
#include "plugin/RotaryEffect.h"

#include <memory>
#include <new>

#if defined(_WIN32)
#define ZYL_EXPORT __declspec(dllexport)
#else
#define ZYL_EXPORT __attribute__((visibility("default")))
#endif

extern "C" ZYL_EXPORT AEffect* ZYL_VST_CALL VSTPluginMain(audioMasterCallback audioMaster) noexcept
{
    if (audioMaster == nullptr) return nullptr;
    try
    {
        // A host that answers 0 predates VST 2.
        if (audioMaster(nullptr, audioMasterVersion, 0, 0, nullptr, 0.0f) == 0) return nullptr;
        auto effect = std::make_unique<RotaryEffect>(audioMaster);
        // The host learns of the effect only from the returned record, so
        // notifications before this point would reach it unannounced.
        effect->enableHostNotifications();
        return effect.release()->getAeffect();
    }
    catch (...)
    {
        return nullptr;
    }
}

#if !defined(_WIN32)
// A C++ function cannot be called main; the assembler name gives the same
// function a second exported symbol. (Windows exports both names through
// its module definition file.)
extern "C" ZYL_EXPORT AEffect* vstPluginMainAlias(audioMasterCallback audioMaster) noexcept
    __asm__("main") __attribute__((alias("VSTPluginMain")));
#endif
