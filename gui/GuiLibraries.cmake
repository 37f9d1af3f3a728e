# System libraries of the GUI toolkit: cairo draws everything, Xlib hosts the
# window on Linux. Included from the top CMakeLists after zyl_gui exists.
include_guard(GLOBAL)
find_package(PkgConfig REQUIRED)
pkg_check_modules(ZYL_GUI_SYSTEM REQUIRED IMPORTED_TARGET cairo x11)
target_link_libraries(zyl_gui PUBLIC PkgConfig::ZYL_GUI_SYSTEM)
