// The few POSIX memory-mapping calls the tests use (anonymous pages made
// read-only, to prove a host buffer is never written), on Windows virtual
// memory. Only for the Windows test builds.
#pragma once

#include <windows.h>

#include <cstddef>

#define PROT_NONE 0x0
#define PROT_READ 0x1
#define PROT_WRITE 0x2
#define MAP_PRIVATE 0x02
#define MAP_ANONYMOUS 0x20
#define MAP_FAILED (reinterpret_cast<void*>(-1))

inline DWORD zylPageProtection(int protection)
{
    if ((protection & PROT_WRITE) != 0) return PAGE_READWRITE;
    if ((protection & PROT_READ) != 0) return PAGE_READONLY;
    return PAGE_NOACCESS;
}

// Anonymous private mappings only: the file arguments must be -1 and 0.
inline void* mmap(void* address, std::size_t length, int protection, int flags, int fd, long offset)
{
    if (address != nullptr || (flags & MAP_ANONYMOUS) == 0 || fd != -1 || offset != 0)
        return MAP_FAILED;
    void* pages =
        VirtualAlloc(nullptr, length, MEM_RESERVE | MEM_COMMIT, zylPageProtection(protection));
    return pages != nullptr ? pages : MAP_FAILED;
}

inline int mprotect(void* address, std::size_t length, int protection)
{
    DWORD previous = 0;
    return VirtualProtect(address, length, zylPageProtection(protection), &previous) ? 0 : -1;
}

inline int munmap(void* address, std::size_t)
{
    return VirtualFree(address, 0, MEM_RELEASE) ? 0 : -1;
}
