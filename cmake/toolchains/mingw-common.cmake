# Shared part of the MinGW-w64 toolchain files; ZYL_MINGW_TRIPLE names the
# target. Executables built here run on this machine under Wine, which is
# also what CTest uses to run the cross-built tests.
set(CMAKE_C_COMPILER ${ZYL_MINGW_TRIPLE}-gcc-posix)
set(CMAKE_CXX_COMPILER ${ZYL_MINGW_TRIPLE}-g++-posix)
set(CMAKE_RC_COMPILER ${ZYL_MINGW_TRIPLE}-windres)

set(CMAKE_FIND_ROOT_PATH /usr/${ZYL_MINGW_TRIPLE})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# Debian's "wine" starts the 32-bit loader once wine32 is installed; 64-bit
# programs need the 64-bit loader itself.
if(CMAKE_SYSTEM_PROCESSOR STREQUAL "x86_64")
    find_program(ZYL_WINE_LOADER_64 NAMES wine64 wine PATHS /usr/lib/wine /usr/lib64/wine)
    set(zyl_wine_loader ${ZYL_WINE_LOADER_64})
else()
    find_program(ZYL_WINE_LOADER_32 NAMES wine PATHS /usr/lib/wine)
    set(zyl_wine_loader ${ZYL_WINE_LOADER_32})
endif()
if(zyl_wine_loader)
    set(CMAKE_CROSSCOMPILING_EMULATOR ${zyl_wine_loader})
endif()
