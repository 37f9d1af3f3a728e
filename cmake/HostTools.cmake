# Cross builds: the generators that resources/ runs at build time are built
# for this machine in a native side build and imported under the target
# names resources/ uses. It rebuilds only what changed, on every build.
include(ExternalProject)

set(zyl_host_tools_dir ${CMAKE_BINARY_DIR}/host-tools)
set(zyl_host_tool_args -DCMAKE_BUILD_TYPE=Release)
foreach(launcher CMAKE_C_COMPILER_LAUNCHER CMAKE_CXX_COMPILER_LAUNCHER)
    if(${launcher})
        list(APPEND zyl_host_tool_args -D${launcher}=${${launcher}})
    endif()
endforeach()
ExternalProject_Add(zyl_host_tools
    SOURCE_DIR ${CMAKE_SOURCE_DIR}/cmake/host-tools
    BINARY_DIR ${zyl_host_tools_dir}
    CMAKE_ARGS ${zyl_host_tool_args}
    BUILD_ALWAYS ON
    INSTALL_COMMAND ""
    BUILD_BYPRODUCTS ${zyl_host_tools_dir}/noisegen/zyl_noisegen
                     ${zyl_host_tools_dir}/artgen/zyl_artgen)

foreach(tool noisegen artgen)
    add_executable(zyl_${tool} IMPORTED GLOBAL)
    set_target_properties(zyl_${tool} PROPERTIES
        IMPORTED_LOCATION ${zyl_host_tools_dir}/${tool}/zyl_${tool})
    add_dependencies(zyl_${tool} zyl_host_tools)
endforeach()
