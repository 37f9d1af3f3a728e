// Placeholder until the effect exists.
extern "C" __attribute__((visibility("default"))) void* VSTPluginMain(void*) { return nullptr; }
