# The code that an idle tick runs, laid out together. A tick comes after 50 ms of
# sleep, when little of its code is still in the processor's caches and each code
# page it touches first costs a walk of the page tables; the functions it runs,
# spread over the program's text in the order of their sources, touch far more
# pages than their size needs. Every function gets a section of its own, and the
# functions named in tick_functions.txt (their symbols, one a line, made by
# bench/tick_functions.sh) are placed together ahead of the rest of the text by a
# linker script that only adds that one output section to the linker's own. A
# name that no longer matches a function places nothing: a stale list costs speed,
# never correctness.
#   tovrel_tick_layout(<the library that every executable links>)
function(tovrel_tick_layout target)
  if(WIN32 OR NOT CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    return()
  endif()
  set(list_file ${CMAKE_CURRENT_FUNCTION_LIST_DIR}/tick_functions.txt)
  set(script ${TOVREL_GENERATED_DIR}/TickLayout.ld)
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${list_file})
  file(STRINGS ${list_file} functions REGEX "^[A-Za-z0-9_.$]+$")
  set(text "/* Generated from cmake/tick_functions.txt by cmake/TickLayout.cmake. */\n")
  string(APPEND text "SECTIONS\n{\n  .text.tick :\n  {\n")
  foreach(function IN LISTS functions)
    string(APPEND text "    *(.text.${function})\n")
  endforeach()
  string(APPEND text "  }\n}\nINSERT BEFORE .text;\n")
  file(CONFIGURE OUTPUT ${script} CONTENT "${text}" @ONLY)

  # Calls into the libraries go straight through their GOT entries rather than
  # through a stub each in the procedure linkage table: the stubs are code lines of
  # their own, on pages of their own, at every tick.
  target_compile_options(${target} PUBLIC -ffunction-sections -fno-plt)
  target_link_options(${target} INTERFACE "LINKER:-T,${script}")
  set_property(TARGET ${target} APPEND PROPERTY INTERFACE_LINK_DEPENDS ${script})
endfunction()
