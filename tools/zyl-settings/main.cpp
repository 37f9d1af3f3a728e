// zyl-settings: the per-user settings store of the plug-in from the command
// line, through the same store code the plug-in uses.
//
//   zyl-settings get NAME                    prints the text, exit 1 when none
//   zyl-settings set NAME VALUE              stores the text
//   zyl-settings set-if-missing NAME VALUE   stores it only when no value (or
//                                            an empty one) is stored; prints
//                                            "stored" or "kept"
//   zyl-settings erase NAME                  forgets the value
//
//   zyl-settings --help | --version
//
// Exit status 0 on success, 1 for a missing value, 2 for a usage error or a
// store that cannot be read or written.
#include "platform/SettingsStore.h"

#include <cstdio>
#include <cstring>
#include <memory>

namespace
{

constexpr int kOk = 0;
constexpr int kMissing = 1;
constexpr int kFailed = 2;

// The plug-in reads texts of up to 1024 characters (the manual's path).
constexpr std::size_t kTextCapacity = 4096;
// Larger than any value the plug-in writes (a bank is about 42 KB).
constexpr std::size_t kAnyValueBytes = 16 * 1024 * 1024;

int usage(std::FILE* stream, int status)
{
    std::fputs("usage: zyl-settings get NAME\n"
               "       zyl-settings set NAME VALUE\n"
               "       zyl-settings set-if-missing NAME VALUE\n"
               "       zyl-settings erase NAME\n"
               "Reads and writes Zyl Torvel's per-user settings by name (the manual's\n"
               "\"Where your settings are kept\" lists them).\n",
               stream);
    return status;
}

bool hasValue(SettingsStore& store, const char* name)
{
    ByteBuffer value;
    return store.readBinary(name, kAnyValueBytes, value) && value.size() > 0;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc == 2 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0))
        return usage(stdout, kOk);
    if (argc == 2 && std::strcmp(argv[1], "--version") == 0)
    {
        std::printf("zyl-settings %s\n", ZYL_VERSION);
        return kOk;
    }
    if (argc < 3) return usage(stderr, kFailed);
    const char* command = argv[1];
    const char* name = argv[2];
    const std::unique_ptr<SettingsStore> store = createUserSettingsStore();
    if (!store) return kFailed;

    if (std::strcmp(command, "get") == 0 && argc == 3)
    {
        static char text[kTextCapacity];
        if (!store->readString(name, text, sizeof text)) return kMissing;
        std::printf("%s\n", text);
        return kOk;
    }
    if (std::strcmp(command, "set") == 0 && argc == 4)
        return store->writeString(name, argv[3]) ? kOk : kFailed;
    if (std::strcmp(command, "set-if-missing") == 0 && argc == 4)
    {
        if (hasValue(*store, name))
        {
            std::puts("kept");
            return kOk;
        }
        if (!store->writeString(name, argv[3])) return kFailed;
        std::puts("stored");
        return kOk;
    }
    if (std::strcmp(command, "erase") == 0 && argc == 3) return store->erase(name) ? kOk : kFailed;
    return usage(stderr, kFailed);
}
