# mk_area(<name> [SOURCES <file>...] [EXCLUDE <file>...] [DEPS <area>...] [LIBS <target>...])
#
# One static library, mk_<name>, for the .cpp files of the current folder
# (or the SOURCES given; EXCLUDE leaves some out). DEPS names exactly the
# lower areas (mk_<area>) its code includes; LIBS adds other targets. The
# layer order that DEPS must keep is docs/layers.md, which
# tools/check_layers.py holds the includes and these links to.
function(mk_area name)
  cmake_parse_arguments(A "" "" "SOURCES;EXCLUDE;DEPS;LIBS" ${ARGN})
  if(A_SOURCES)
    set(sources ${A_SOURCES})
  else()
    file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  endif()
  foreach(excluded ${A_EXCLUDE})
    list(REMOVE_ITEM sources ${CMAKE_CURRENT_SOURCE_DIR}/${excluded})
  endforeach()
  add_library(mk_${name} STATIC ${sources})
  target_include_directories(mk_${name} PUBLIC ${CMAKE_SOURCE_DIR})
  foreach(dep ${A_DEPS})
    target_link_libraries(mk_${name} PUBLIC mk_${dep})
  endforeach()
  if(A_LIBS)
    target_link_libraries(mk_${name} PUBLIC ${A_LIBS})
  endif()
endfunction()
