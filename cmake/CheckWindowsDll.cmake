# Checks a built plug-in DLL (cmake -DDLL=<file> -DOBJDUMP=<objdump> -P ...):
# it exports exactly VSTPluginMain and main, both at one address, and
# imports only DLLs that every Windows system has. A host loads the plug-in
# as one file; a runtime DLL of the compiler (libstdc++-6.dll,
# libgcc_s_*.dll, libwinpthread-1.dll) would make it fail to load.
cmake_minimum_required(VERSION 3.25)
set(allowed_imports
    kernel32.dll user32.dll gdi32.dll advapi32.dll shell32.dll comdlg32.dll ole32.dll
    oleaut32.dll gdiplus.dll msimg32.dll comctl32.dll uxtheme.dll shlwapi.dll imm32.dll
    winmm.dll dwmapi.dll msvcrt.dll)

execute_process(COMMAND ${OBJDUMP} -p ${DLL} OUTPUT_VARIABLE dump RESULT_VARIABLE status)
if(NOT status EQUAL 0)
    message(FATAL_ERROR "objdump could not read ${DLL}")
endif()

string(REGEX MATCHALL "DLL Name: [^\n]+" import_lines "${dump}")
set(imports)
foreach(line ${import_lines})
    string(REGEX REPLACE "DLL Name: *" "" name "${line}")
    string(STRIP "${name}" name)
    string(TOLOWER "${name}" name)
    list(APPEND imports ${name})
    if(NOT name IN_LIST allowed_imports)
        message(SEND_ERROR "imports ${name}, which is not a system DLL")
    endif()
endforeach()
if(NOT imports)
    message(SEND_ERROR "no import table found")
endif()

# The export name table: "[   0] VSTPluginMain"; the address table:
# "[   0] +base[   1] 1a40 Export RVA". Square brackets would bend CMake's
# list splitting: they become angle brackets first.
string(REPLACE "[" "<" dump "${dump}")
string(REPLACE "]" ">" dump "${dump}")
string(REGEX MATCH "<Ordinal/Name Pointer> Table\n(([ \t]*< *[0-9]+> [^\n]+\n)*)" names_block
       "${dump}")
string(REGEX MATCHALL "> [A-Za-z_][A-Za-z0-9_@]*" name_items "${CMAKE_MATCH_1}")
set(exports)
foreach(item ${name_items})
    string(REGEX REPLACE "^> " "" item "${item}")
    list(APPEND exports ${item})
endforeach()
list(SORT exports)
if(NOT exports STREQUAL "VSTPluginMain;main")
    message(SEND_ERROR "exports are '${exports}', not exactly VSTPluginMain and main")
endif()
string(REGEX MATCHALL "\\+base< *[0-9]+> +[0-9a-fA-F]+ Export RVA" rva_items "${dump}")
set(addresses)
foreach(item ${rva_items})
    string(REGEX REPLACE ".*> +([0-9a-fA-F]+) Export RVA" "\\1" address "${item}")
    list(APPEND addresses ${address})
endforeach()
list(REMOVE_DUPLICATES addresses)
list(LENGTH addresses address_count)
if(NOT address_count EQUAL 1)
    message(SEND_ERROR "the exports lie at ${address_count} addresses (${addresses}), not one")
endif()
message(STATUS "${DLL}: exports ${exports} at ${addresses}; imports ${imports}")
