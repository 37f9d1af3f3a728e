# zyl_folder_library(<target> <folder> [deps...])
# Builds every .cpp directly inside <folder>, plus those of its system
# subfolder (<folder>/linux or <folder>/windows) when there is one, into one
# static library. A folder without sources yet becomes an interface library
# so that targets can already name it.
function(zyl_folder_library target folder)
    if(WIN32)
        set(system_folder windows)
    else()
        set(system_folder linux)
    endif()
    file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/${folder}/*.cpp
         ${CMAKE_SOURCE_DIR}/${folder}/${system_folder}/*.cpp)
    if(sources)
        add_library(${target} STATIC ${sources})
        target_include_directories(${target} PUBLIC ${CMAKE_SOURCE_DIR})
        target_link_libraries(${target} PUBLIC ${ARGN})
    else()
        add_library(${target} INTERFACE)
        target_include_directories(${target} INTERFACE ${CMAKE_SOURCE_DIR})
        target_link_libraries(${target} INTERFACE ${ARGN})
    endif()
endfunction()
