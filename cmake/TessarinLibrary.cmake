# tessarin_library(name DIR dir [LIBS lib...] [EXCLUDE file...]): a static library of every
# .cpp in `dir`, with the project's warnings and include root. A folder without sources is an
# error.
function(tessarin_library name)
  cmake_parse_arguments(L "" "DIR" "LIBS;EXCLUDE" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${L_DIR}/*.cpp)
  foreach(ex ${L_EXCLUDE})
    list(FILTER sources EXCLUDE REGEX "/${ex}$")
  endforeach()
  if(NOT sources)
    message(FATAL_ERROR "tessarin_library(${name}): no sources in ${L_DIR}")
  endif()
  add_library(${name} STATIC ${sources})
  tessarin_target(${name})
  target_link_libraries(${name} PUBLIC ${L_LIBS})
endfunction()
