# tovrel_support: the helpers that the tests and the benchmark share, on both
# systems (the scripted seams, temporary files, reading back regions, window shapes
# and surfaces, real input). Included by tests/CMakeLists.txt and, for a build of
# the benchmark alone, by bench/CMakeLists.txt; whichever comes first defines it.
if(TARGET tovrel_support)
  return()
endif()
set(TOVREL_SUPPORT_DIR ${CMAKE_CURRENT_LIST_DIR})
if(WIN32)
  add_library(tovrel_support STATIC
    ${TOVREL_SUPPORT_DIR}/TestSupport.cpp
    ${TOVREL_SUPPORT_DIR}/StripOnScreen.cpp
    ${TOVREL_SUPPORT_DIR}/win32/TestSupport.cpp)
  target_link_libraries(tovrel_support PUBLIC tovrel_core)
else()
  # The X window's shape (XShape, libXext) and keys pressed through XTest (libXtst).
  pkg_check_modules(TOVREL_TEST_X11 REQUIRED IMPORTED_TARGET x11 xext xtst)
  add_library(tovrel_support STATIC
    ${TOVREL_SUPPORT_DIR}/TestSupport.cpp
    ${TOVREL_SUPPORT_DIR}/StripOnScreen.cpp
    ${TOVREL_SUPPORT_DIR}/gtk/TestSupport.cpp)
  target_link_libraries(tovrel_support PUBLIC tovrel_core PkgConfig::TOVREL_TEST_X11)
endif()
