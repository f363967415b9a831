# The wasm target: argcon.wasm, argbox.wasm and explain.wasm with no C or C++ runtime, and the static
# site of the playground around them, all in web/ of the build folder. Included by the top
# CMakeLists.txt when the toolchain is wasm32.cmake; console_sources, dialog_sources and explain_sources
# are set.

set(site_dir ${PROJECT_BINARY_DIR}/web)
# The few standard headers the logic includes come from platform/wasm/include; memory copies and fills
# are the bulk-memory instructions, so no memory routines are needed. Optimised for speed across files,
# so that CharNextA is inlined into argbox's scanners (the worst 4 KiB line: 27 ms -> 17 ms in V8).
set(freestanding_compile_options
  -O2 -flto -ffreestanding -nostdinc++ -fno-exceptions -fno-rtti -fno-threadsafe-statics -mbulk-memory
  -isystem ${PROJECT_SOURCE_DIR}/platform/wasm/include)
# The memory is the page's (npm/modules.js): one for all runs of a program, rather than one per instance.
set(freestanding_link_options -O2 -flto -nostdlib -Wl,--no-entry -Wl,--gc-sections -Wl,--strip-all -Wl,--import-memory)
set(module_size_limit 16384)

# Each program is built from all of platform/wasm/ (no archive, whose index of objects optimised across
# files only LLVM's own archiver writes); what a program does not call is left out at the link.
platform_sources(wasm_sources wasm)
# The compiler makes its calls of emscripten_return_address after the objects optimised across files
# are joined, so that function must come from an ordinary object.
set_source_files_properties(${PROJECT_SOURCE_DIR}/platform/wasm/return_address.cpp PROPERTIES COMPILE_OPTIONS -fno-lto)
foreach(program argcon argbox)
  if(program STREQUAL "argcon")
    set(logic_sources ${console_sources})
  else()
    set(logic_sources ${dialog_sources})
  endif()
  add_executable(${program} ${logic_sources} ${wasm_sources} platform/wasm/${program}_start.cpp)
  target_compile_options(${program} PRIVATE ${freestanding_compile_options})
  target_link_libraries(${program} PRIVATE orvanel_warnings)
  target_link_options(${program} PRIVATE ${freestanding_link_options})
  set_target_properties(${program} PROPERTIES SUFFIX .wasm RUNTIME_OUTPUT_DIRECTORY ${site_dir}/npm)
  add_custom_command(TARGET ${program} POST_BUILD
    COMMAND ${CMAKE_COMMAND} -DMODULE=$<TARGET_FILE:${program}> -DLIMIT=${module_size_limit}
      -P ${PROJECT_SOURCE_DIR}/cmake/module_size.cmake)
endforeach()

# The module of the rules that the package's calls run on bytes: the explanation of a line and its
# elements by both rule sets, and the quoting of both. It holds both programs' walks, so that neither
# program's module grows by the other's rules, the explaining and the quoting, and each stays under its
# budget. The explanation is made for size: it runs once per change of the line. The quoting runs in
# callers' loops and is made for speed as far as the budget allows (-Os: 1.2 KiB more than -Oz and
# nearly as fast as -O2, which takes 3 KiB more and the module past its budget).
set_source_files_properties(${explain_sources} platform/wasm/explain_start.cpp PROPERTIES COMPILE_OPTIONS -Oz)
set_source_files_properties(${PROJECT_SOURCE_DIR}/quote/console_quote.cpp ${PROJECT_SOURCE_DIR}/quote/dialog_quote.cpp
  PROPERTIES COMPILE_OPTIONS -Os)
add_executable(explain ${explain_sources} quote/console_quote.cpp quote/dialog_quote.cpp platform/wasm/process.cpp
  platform/wasm/explain_start.cpp)
target_compile_options(explain PRIVATE ${freestanding_compile_options})
target_link_libraries(explain PRIVATE orvanel_warnings)
target_link_options(explain PRIVATE ${freestanding_link_options})
set_target_properties(explain PROPERTIES SUFFIX .wasm RUNTIME_OUTPUT_DIRECTORY ${site_dir}/npm)
add_custom_command(TARGET explain POST_BUILD
  COMMAND ${CMAKE_COMMAND} -DMODULE=$<TARGET_FILE:explain> -DLIMIT=${module_size_limit}
    -P ${PROJECT_SOURCE_DIR}/cmake/module_size.cmake)

# The page (web/) and, in its folder npm/, the npm package orvanel that the page imports: the
# package's modules (npm/) with the wasm modules and the licence beside them, so that web/npm/ of the
# build is the package as it is packed.
set(package_dir ${site_dir}/npm)
file(GLOB page_files CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/web/*)
file(GLOB package_files CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/npm/*)
set(site_files)
foreach(file ${page_files} ${package_files} ${PROJECT_SOURCE_DIR}/LICENSE)
  get_filename_component(name ${file} NAME)
  get_filename_component(folder ${file} DIRECTORY)
  set(copy ${site_dir}/${name})
  if(NOT folder STREQUAL "${PROJECT_SOURCE_DIR}/web")
    set(copy ${package_dir}/${name})
  endif()
  add_custom_command(OUTPUT ${copy} COMMAND ${CMAKE_COMMAND} -E copy ${file} ${copy} DEPENDS ${file})
  list(APPEND site_files ${copy})
endforeach()
add_custom_target(site ALL DEPENDS ${site_files})
