# Run by ctest after the tests (CTEST_CUSTOM_POST_TEST): prints the SKIPPED line of every test that
# was skipped for a missing tool, with the command that installs it, which ctest itself keeps in
# LastTest.log only. Usage: cmake -P print_skipped.cmake BUILD_DIR
# While ctest runs (and so when this runs) the log of this run is still LastTest.log.tmp.
set(log "${CMAKE_ARGV3}/Testing/Temporary/LastTest.log.tmp")
if(EXISTS "${log}")
  file(STRINGS "${log}" lines REGEX "^([0-9]+/[0-9]+ Testing: |SKIPPED: )")
  foreach(line IN LISTS lines)
    if(line MATCHES "^[0-9]+/[0-9]+ Testing: (.*)$")
      set(test "${CMAKE_MATCH_1}")
    else()
      message("${test}: ${line}")
    endif()
  endforeach()
endif()
