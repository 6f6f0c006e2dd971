# Writes the assets the tests run on: the shipped assets as they are, except that every web
# address a run would request (the connectivity probes, the configuration server, the house ads'
# pictures and video) points at a closed port of this machine, so no test asks anything of the
# outside world and a house ad finds nothing to download unless a test serves it itself.
# Store pages stay as shipped: the game only opens them, headless runs merely record them.
#
#   cmake -DSOURCE=assets -DDESTINATION=build/tests/assets -P test_assets.cmake
#
# http://HOST/PATH and https://HOST/PATH become http://127.0.0.1:9/HOST/PATH.

set(closed_port "http://127.0.0.1:9")
set(store "play.google.com")

file(REMOVE_RECURSE "${DESTINATION}")
file(COPY "${SOURCE}/" DESTINATION "${DESTINATION}")
file(GLOB_RECURSE documents RELATIVE "${DESTINATION}" "${DESTINATION}/*.json")
foreach(document ${documents})
  file(READ "${DESTINATION}/${document}" text)
  string(REGEX REPLACE "https?://([A-Za-z0-9.-]+)" "${closed_port}/\\1" rewritten "${text}")
  string(REPLACE "${closed_port}/${store}" "https://${store}" rewritten "${rewritten}")
  if(NOT rewritten STREQUAL text)
    file(WRITE "${DESTINATION}/${document}" "${rewritten}")
  endif()
endforeach()
