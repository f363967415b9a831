# The win32 target: argcon.exe and argbox.exe, i686 PE32, with no C or C++ runtime. Included by the top
# CMakeLists.txt when the toolchain is mingw-i686.cmake; console_sources and dialog_sources are set.

# Nothing but what each program names: no default Windows libraries on the link line.
set(CMAKE_CXX_STANDARD_LIBRARIES "")

# Loop-pattern recognition stays off so that the memory routines of platform/win32/ do not turn into
# calls of themselves; zero-filled values stay in .bss (no -fdata-sections) and no compiler tag is kept.
# Data is aligned only as the ABI asks, not to 32 bytes for speed (argbox.exe: 6144 -> 5632 bytes).
set(freestanding_compile_options
  -Os -ffreestanding -fno-exceptions -fno-rtti -fno-asynchronous-unwind-tables -fno-unwind-tables
  -fno-stack-protector -fno-threadsafe-statics -fno-tree-loop-distribute-patterns
  -fno-ident -ffunction-sections -malign-data=abi)
# ASLR: relocations, so that the loader may place the image anywhere (DYNAMIC_BASE), and data that is
# never run (NX_COMPAT). Reproducible: no time stamp in the header; nothing else in the image depends
# on the time or the folder (no symbols, no debug information). The sections are laid out by win32.ld
# and joined after the link by merge_sections.py: code, writable state, and read-only data, each
# aligned to 4 KiB in memory (so that each has its own page protection) and to 512 bytes in the file.
set(freestanding_link_options
  -nostdlib -s -Wl,--gc-sections -Wl,--no-insert-timestamp -Wl,--dynamicbase -Wl,--nxcompat
  -Wl,--section-alignment,4096 -Wl,--file-alignment,512 -Wl,-T,${PROJECT_SOURCE_DIR}/cmake/win32.ld)
find_package(Python3 REQUIRED COMPONENTS Interpreter)

platform_sources(win32_sources win32)
# A static library: each program takes only the objects it calls, so argcon never imports USER32.
add_library(platform_win32 STATIC ${win32_sources})
target_compile_options(platform_win32 PRIVATE ${freestanding_compile_options})
target_link_libraries(platform_win32 PRIVATE orvanel_warnings)

# Compiles the resource script RC into TARGET: windres turns it into a COFF object, linked last like
# any other; it is compiled again when RC or one of the files given after it changes.
function(add_win32_resources target rc)
  add_custom_command(OUTPUT ${target}_resources.obj
    COMMAND ${CMAKE_RC_COMPILER} --input-format=rc --output-format=coff ${rc} ${target}_resources.obj
    DEPENDS ${rc} ${ARGN}
    COMMENT "Compiling the resources of ${target}")
  target_sources(${target} PRIVATE ${CMAKE_CURRENT_BINARY_DIR}/${target}_resources.obj)
endfunction()

# PROGRAM (argcon or argbox) as TARGET, with its version resource and the application manifest
# MANIFEST. The shipped programs have theirs from platform/win32/resources/ (asInvoker; Windows 7 to
# 11; for argbox also per-monitor DPI awareness and common controls 6); the Wine tests build copies
# with other manifests.
set(argcon_description "Shows its command line cut into arguments")
set(argbox_description "Shows its command-line parameters in a message box")
function(add_win32_program program target manifest)
  set(description ${${program}_description})
  configure_file(${PROJECT_SOURCE_DIR}/platform/win32/resources/version.rc.in ${target}.rc @ONLY)
  if(program STREQUAL "argcon")
    add_executable(${target} ${console_sources} ${PROJECT_SOURCE_DIR}/platform/win32/argcon_start.cpp)
    target_link_options(${target} PRIVATE ${freestanding_link_options} -mconsole -Wl,-e,_mainCRTStartup)
    target_link_libraries(${target} PRIVATE orvanel_warnings platform_win32 kernel32 gcc)
  else()
    add_executable(${target} ${dialog_sources} ${PROJECT_SOURCE_DIR}/platform/win32/argbox_start.cpp)
    target_link_options(${target} PRIVATE ${freestanding_link_options} -mwindows -Wl,-e,_WinMainCRTStartup)
    target_link_libraries(${target} PRIVATE orvanel_warnings platform_win32 kernel32 user32 gcc)
  endif()
  add_win32_resources(${target} ${CMAKE_CURRENT_BINARY_DIR}/${target}.rc ${manifest})
  target_compile_options(${target} PRIVATE ${freestanding_compile_options})
  set_target_properties(${target} PROPERTIES LINK_DEPENDS ${PROJECT_SOURCE_DIR}/cmake/win32.ld)
  add_custom_command(TARGET ${target} POST_BUILD
    COMMAND Python3::Interpreter ${PROJECT_SOURCE_DIR}/cmake/merge_sections.py $<TARGET_FILE:${target}>)
endfunction()
foreach(program argcon argbox)
  add_win32_program(${program} ${program} ${PROJECT_SOURCE_DIR}/platform/win32/resources/${program}.manifest)
endforeach()

# Installed, as ./release packs it into the zip: the two programs, their SHA256SUMS, their README
# (packaging/win32/README.md, about the programs of the zip alone), LICENSE and CHANGELOG.
add_custom_command(OUTPUT SHA256SUMS
  COMMAND ${CMAKE_COMMAND} -E sha256sum argcon.exe argbox.exe > SHA256SUMS
  DEPENDS argcon argbox COMMENT "Writing SHA256SUMS")
add_custom_target(sha256sums ALL DEPENDS SHA256SUMS)
install(TARGETS argcon argbox RUNTIME DESTINATION .)
install(FILES ${CMAKE_CURRENT_BINARY_DIR}/SHA256SUMS packaging/win32/README.md LICENSE CHANGELOG.md DESTINATION .)

# The Wine test driver, a test program with the normal runtime; not part of the product.
if(ORVANEL_TESTS)
  add_subdirectory(tests/wine/driver)
endif()
