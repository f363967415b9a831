# Fails the build when the module MODULE is larger than LIMIT bytes.
file(SIZE ${MODULE} size)
if(size GREATER LIMIT)
  message(FATAL_ERROR "${MODULE} is ${size} bytes, over the ${LIMIT}-byte budget")
endif()
message(STATUS "${MODULE}: ${size} bytes (at most ${LIMIT})")
