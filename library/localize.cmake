# Makes every name that OBJECT defines for itself local, but those of namespace orvanel: cmake -P with
# -DOBJECT=... -DNM=... -DOBJCOPY=.... The weak names (inline functions and templates, each in a group
# of its own that the linker keeps once for all objects, the C++ runtime's DW.ref.__gxx_personality_v0
# among them) stay as they are: made local, another object's copy of the group could be the one
# dropped and its references left undefined.
execute_process(COMMAND ${NM} --defined-only --extern-only --format=posix ${OBJECT}
  OUTPUT_VARIABLE symbols COMMAND_ERROR_IS_FATAL ANY)
string(REGEX MATCHALL "[^\n]+" lines "${symbols}")
set(local_names "")
foreach(line ${lines})
  string(REGEX MATCH "^([^ ]+) ([A-Za-z])" found "${line}")
  set(name ${CMAKE_MATCH_1})
  if(CMAKE_MATCH_2 MATCHES "^[TDBRC]$" AND NOT name MATCHES "^_ZN7orvanel")
    string(APPEND local_names "${name}\n")
  endif()
endforeach()
file(WRITE ${OBJECT}.local "${local_names}")
execute_process(COMMAND ${OBJCOPY} --localize-symbols=${OBJECT}.local ${OBJECT} COMMAND_ERROR_IS_FATAL ANY)
