# The project's warnings, for its own targets only: each of them links orvanel_warnings, so that
# GoogleTest, Google Benchmark and the system's headers are built and read with their own settings.
# Warnings are errors only where ORVANEL_WERROR asks for it (./run-tests, CI and development builds);
# any other build, with another compiler or other flags, shows its warnings and completes.
option(ORVANEL_WERROR "Treat the project's warnings as errors" OFF)
add_library(orvanel_warnings INTERFACE)
target_compile_options(orvanel_warnings INTERFACE -Wall -Wextra -Wpedantic -Wshadow
  $<$<BOOL:${ORVANEL_WERROR}>:-Werror>)
