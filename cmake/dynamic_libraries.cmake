# The libraries the engine opens at run time, at their first use (engine/platform/
# dynamic_library.h): SDL2 and SDL2_mixer, FFmpeg and libcurl. No program links them, so a
# headless start never loads them. The engine compiles against their headers (qf_loaded_headers)
# and opens each by the soname of the copy this build found, passed as QF_SONAME_<NAME>, e.g.
# QF_SONAME_AVFORMAT="libavformat.so.59": the ABI it was compiled against, on the build machine
# and in an installed copy alike.
set(QF_LOADED_LIBRARIES ${SDL2_LINK_LIBRARIES} ${FFMPEG_LINK_LIBRARIES} ${CURL_LIBRARIES})

set(QF_SONAME_DEFINITIONS)
foreach(library ${QF_LOADED_LIBRARIES})
  execute_process(COMMAND ${CMAKE_OBJDUMP} -p ${library} OUTPUT_VARIABLE dump RESULT_VARIABLE failed)
  if(failed OR NOT dump MATCHES "SONAME +([^\n ]+)")
    message(FATAL_ERROR "${library}: no soname found")
  endif()
  set(soname ${CMAKE_MATCH_1})
  get_filename_component(name ${library} NAME_WE)  # libavformat, libSDL2_mixer, libcurl
  string(REGEX REPLACE "^lib" "" name ${name})
  string(TOUPPER ${name} name)
  list(APPEND QF_SONAME_DEFINITIONS QF_SONAME_${name}="${soname}")
endforeach()

add_library(qf_loaded_headers INTERFACE)
target_include_directories(qf_loaded_headers SYSTEM INTERFACE
  ${SDL2_INCLUDE_DIRS} ${FFMPEG_INCLUDE_DIRS} ${CURL_INCLUDE_DIRS})
target_compile_options(qf_loaded_headers INTERFACE ${SDL2_CFLAGS_OTHER})
target_compile_definitions(qf_loaded_headers INTERFACE ${QF_SONAME_DEFINITIONS})
target_link_libraries(qf_loaded_headers INTERFACE ${CMAKE_DL_LIBS})
