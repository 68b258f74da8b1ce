# zorbatek_module(<target> <folder> <deps...>): a static library of every .cpp in the folder.
# A folder with no sources yet still yields a (stub) static library, so that dependants link and
# later lines may add PUBLIC properties either way. Every module sees the repository root as its
# include root ("engine/core/Log.h").
set(ZORBATEK_MODULES "" CACHE INTERNAL "")
function(zorbatek_module target folder)
  file(GLOB_RECURSE srcs CONFIGURE_DEPENDS "${PROJECT_SOURCE_DIR}/${folder}/*.cpp")
  if(NOT srcs)
    set(stub "${CMAKE_BINARY_DIR}/stubs/${target}.cpp")
    if(NOT EXISTS "${stub}")
      file(WRITE "${stub}" "// ${folder} has no sources yet.\n")
    endif()
    set(srcs "${stub}")
  endif()
  add_library(${target} STATIC ${srcs})
  target_include_directories(${target} PUBLIC ${PROJECT_SOURCE_DIR})
  target_link_libraries(${target} PUBLIC ${ARGN})
  set(ZORBATEK_MODULES ${ZORBATEK_MODULES} ${target} CACHE INTERNAL "")
endfunction()

# GCC 12 reports -Wrestrict inside std::string for plain concatenations at -O2 (a known false
# positive of that release); it would fail Release builds with warnings as errors.
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
  add_compile_options(-Wno-restrict)
endif()
