# Test wiring of the Windows cross builds (cmake/toolchains/): the tests are
# built here and run under Wine.

# Debian's GoogleTest packages are built for Linux only; the cross build
# compiles GoogleTest from the packaged sources instead.
macro(zyl_cross_googletest)
    set(gtest_force_shared_crt OFF CACHE BOOL "" FORCE)
    set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
    add_subdirectory(/usr/src/googletest ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)
    foreach(library gtest gmock gtest_main)
        if(NOT TARGET GTest::${library})
            add_library(GTest::${library} ALIAS ${library})
        endif()
    endforeach()
    # Not our code: its warnings never fail the build (ZYL_WERROR).
    foreach(library gtest gmock gtest_main gmock_main)
        if(TARGET ${library})
            target_compile_options(${library} PRIVATE -Wno-error)
        endif()
    endforeach()
endmacro()

# Layers and files whose tests need X11, cairo, POSIX processes or the Linux
# settings folder: they stay in the Linux build.
set(zyl_linux_only_test_layers artwork editor gui render reliability)
set(zyl_linux_only_test_files
    platform/AtomicFileTest.cpp platform/FileSettingsStoreTest.cpp
    platform/XdgDocumentOpenerTest.cpp
    presets/ConfigHomeEnvironment.cpp presets/SettingsStoreTest.cpp presets/PresetFilesTest.cpp
    host/EditorWindowTest.cpp)

# Single tests that ask Linux tools (nm on the .so); the DLL's exports and
# imports have their own check (plugin_dll_exports_and_imports).
set(zyl_linux_only_tests Entry.ExportsOneFunctionUnderBothNamesAndNothingElse)

# The program's arguments that leave the Linux-only tests out.
function(zyl_cross_test_arguments out)
    list(JOIN zyl_linux_only_tests ":" excluded)
    set(${out} --gtest_filter=-${excluded} PARENT_SCOPE)
endfunction()

# Drops the Linux-only files from a layer's source list; empties it for a
# Linux-only layer.
function(zyl_cross_test_sources layer sources_var)
    if(layer IN_LIST zyl_linux_only_test_layers)
        set(${sources_var} "" PARENT_SCOPE)
        return()
    endif()
    set(kept)
    foreach(source ${${sources_var}})
        file(RELATIVE_PATH relative ${CMAKE_SOURCE_DIR}/tests ${source})
        if(NOT relative IN_LIST zyl_linux_only_test_files)
            list(APPEND kept ${source})
        endif()
    endforeach()
    set(${sources_var} ${kept} PARENT_SCOPE)
endfunction()

# Host paths as Wine's programs see them: Wine maps the root folder to Z:.
function(zyl_wine_path out path)
    set(${out} "Z:${path}" PARENT_SCOPE)
endfunction()
