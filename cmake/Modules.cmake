# zorbatek_module(<target> <folder> <deps...>): a static library of every .cpp in the folder.
# A folder with no sources yet yields an interface library, so dependants link either way.
# Every module sees the repository root as its include root ("engine/core/Log.h").
set(ZORBATEK_MODULES "" CACHE INTERNAL "")
function(zorbatek_module target folder)
  file(GLOB_RECURSE srcs CONFIGURE_DEPENDS "${PROJECT_SOURCE_DIR}/${folder}/*.cpp")
  if(srcs)
    add_library(${target} STATIC ${srcs})
    target_include_directories(${target} PUBLIC ${PROJECT_SOURCE_DIR})
    target_link_libraries(${target} PUBLIC ${ARGN})
  else()
    add_library(${target} INTERFACE)
    target_include_directories(${target} INTERFACE ${PROJECT_SOURCE_DIR})
    target_link_libraries(${target} INTERFACE ${ARGN})
  endif()
  set(ZORBATEK_MODULES ${ZORBATEK_MODULES} ${target} CACHE INTERNAL "")
endfunction()
