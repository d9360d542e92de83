# Helpers shared by every folder's CMakeLists.txt.

# Public NF-e schemas and sample documents, kept in the repository byte for byte with their
# provenance (tests/fixtures/README.md).
set(EIS_FIXTURES_DIR "${CMAKE_SOURCE_DIR}/tests/fixtures" CACHE PATH "Public NF-e schemas and sample documents")

# With Ninja, AUTOMOC re-runs only when one of the folder's list files (or a file it parsed)
# changes: a file that a glob picks up later would never be moc'ed in an existing build folder.
# A list file naming the globbed files, rewritten only when they change, fixes that.
macro(eis_lista_arquivos target arquivos)
  set(_lista "${CMAKE_CURRENT_BINARY_DIR}/${target}_arquivos.cmake")
  string(REPLACE ";" "\n# " _nomes "${arquivos}")
  file(CONFIGURE OUTPUT "${_lista}" CONTENT "# Files of ${target}:\n# ${_nomes}\n")
  include("${_lista}")
endmacro()

# Every target links Qt Core: its common headers (and the standard library's) are parsed once
# per target into a precompiled header instead of once per source file.
set(EIS_CABECALHOS_PRECOMPILADOS
    <QDateTime> <QHash> <QList> <QMap> <QObject> <QString> <QStringList> <QVariant>
    <functional> <memory> <optional> <vector>)

# eis_library(<target> [SUBDIRS <folders...>] [LINKS <targets...>])
# Builds every .cpp/.h of the calling folder, and of the sub-folders named in SUBDIRS (a family
# of the folder's module kept in a room of its own), into one static library.
function(eis_library target)
  cmake_parse_arguments(ARG "" "" "SUBDIRS;LINKS" ${ARGN})
  set(folders "${CMAKE_CURRENT_SOURCE_DIR}")
  foreach(sub IN LISTS ARG_SUBDIRS)
    list(APPEND folders "${CMAKE_CURRENT_SOURCE_DIR}/${sub}")
  endforeach()
  list(TRANSFORM folders APPEND "/*.cpp" OUTPUT_VARIABLE source_globs)
  list(TRANSFORM folders APPEND "/*.h" OUTPUT_VARIABLE header_globs)
  file(GLOB sources CONFIGURE_DEPENDS ${source_globs})
  list(FILTER sources INCLUDE REGEX "\\.cpp$")
  if(NOT sources)
    # A folder with no code yet still takes its place in the link graph.
    add_library(${target} INTERFACE)
    target_include_directories(${target} INTERFACE ${CMAKE_SOURCE_DIR})
    target_link_libraries(${target} INTERFACE ${ARG_LINKS})
    return()
  endif()
  file(GLOB headers CONFIGURE_DEPENDS ${header_globs})
  add_library(${target} STATIC ${sources} ${headers})
  eis_lista_arquivos(${target} "${headers}")
  target_include_directories(${target} PUBLIC ${CMAKE_SOURCE_DIR})
  target_compile_options(${target} PRIVATE -Wall -Wextra)
  target_precompile_headers(${target} PRIVATE ${EIS_CABECALHOS_PRECOMPILADOS})
  target_link_libraries(${target} PUBLIC ${ARG_LINKS})
endfunction()

# Built with the sanitizers, every test stops at the first report and fails the run; leaks and
# undefined behaviour inside the system's libraries (Qt, Firebird, fontconfig) are suppressed
# by tests/sanitizers/*.supp, never the project's own.
if(EIS_ASAN)
  set(_supp "${CMAKE_SOURCE_DIR}/tests/sanitizers")
  set(EIS_AMBIENTE_SANITIZADORES
      "ASAN_OPTIONS=halt_on_error=1:detect_leaks=1:strict_init_order=1:check_initialization_order=1"
      "UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1:suppressions=${_supp}/ubsan.supp"
      "LSAN_OPTIONS=suppressions=${_supp}/lsan.supp:print_suppressions=0")
endif()

# eis_test(<name> [LINKS <targets...>])
# One GoogleTest executable from every .cpp of the calling tests folder, registered with ctest.
function(eis_test name)
  cmake_parse_arguments(ARG "" "" "LINKS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/*.cpp" "${CMAKE_CURRENT_SOURCE_DIR}/*.h")
  if(NOT sources)
    return()
  endif()
  add_executable(${name} ${sources})
  eis_lista_arquivos(${name} "${sources}")
  target_link_libraries(${name} PRIVATE ${ARG_LINKS} test_support test_main GTest::gtest GTest::gmock)
  target_compile_definitions(${name} PRIVATE EIS_FIXTURES_DIR="${EIS_FIXTURES_DIR}")
  target_precompile_headers(${name} PRIVATE ${EIS_CABECALHOS_PRECOMPILADOS} <gtest/gtest.h>)
  add_test(NAME ${name} COMMAND ${name} --gtest_brief=1)
  set_tests_properties(${name} PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen;LANG=C.UTF-8")
  if(EIS_AMBIENTE_SANITIZADORES)
    set_property(TEST ${name} APPEND PROPERTY ENVIRONMENT ${EIS_AMBIENTE_SANITIZADORES})
  endif()
endfunction()
