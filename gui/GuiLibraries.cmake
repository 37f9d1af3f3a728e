# System libraries of the GUI toolkit. Included from the top CMakeLists after
# zyl_gui exists.
include_guard(GLOBAL)
if(WIN32)
    # GDI+ draws and decodes the PNGs, GDI and user32 host the window,
    # comdlg32 and shell32 give the file dialogs (ole32 the COM they need),
    # shlwapi the memory stream the PNG decoder reads from.
    target_link_libraries(zyl_gui PUBLIC gdiplus gdi32 user32 comdlg32 shell32 ole32 shlwapi)
else()
    # cairo draws everything, Xlib hosts the window.
    find_package(PkgConfig REQUIRED)
    pkg_check_modules(ZYL_GUI_SYSTEM REQUIRED IMPORTED_TARGET cairo x11)
    target_link_libraries(zyl_gui PUBLIC PkgConfig::ZYL_GUI_SYSTEM)
endif()

# The editor check under Wine (tools/zyl-editor-shot). Cross builds add no
# tools folder of their own (the other tools stay Linux programs), so the
# toolkit brings its Windows check along.
if(WIN32 AND CMAKE_CROSSCOMPILING)
    add_subdirectory(${CMAKE_SOURCE_DIR}/tools/zyl-editor-shot
                     ${CMAKE_BINARY_DIR}/tools/zyl-editor-shot)
endif()
