# Test wiring of the Windows cross builds (cmake/toolchains/): the tests are
# built here and run under Wine. Which layers, files and tests stay in the
# Linux build is declared where each test program is registered
# (tests/CMakeLists.txt: LINUX_ONLY, LINUX_ONLY_FILES, LINUX_ONLY_TESTS).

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

# Host paths as Wine's programs see them: Wine maps the root folder to Z:.
function(zyl_wine_path out path)
    set(${out} "Z:${path}" PARENT_SCOPE)
endfunction()
