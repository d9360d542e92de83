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
# into a precompiled header instead of once per source file. One header serves every library
# (eis_pch) and one, with GoogleTest's and the common Qt Widgets and Sql headers, every test
# (eis_pch_testes, tests/CMakeLists.txt): each is built once and reused by the targets, which
# compile with the same options as far as the header's contents go (Qt's definitions, the build
# type's and the sanitizers' switches).
set(EIS_CABECALHOS_PRECOMPILADOS
    <QDateTime> <QHash> <QList> <QMap> <QObject> <QString> <QStringList> <QVariant>
    <functional> <memory> <optional> <vector>)

# Test code is compiled unoptimised whatever the build type: the libraries under test keep their
# build type's optimisation, and the test files compile in less than half the time.
set(EIS_OPCOES_TESTES -O0)
# The modules the tests' precompiled header is made from (tests/CMakeLists.txt).
set(EIS_MODULOS_TESTES Qt6::Core Qt6::Sql Qt6::Widgets GTest::gtest)

# eis_cabecalho_precompilado(<target> LINKS <targets...> CABECALHOS <headers...> [OPCOES <flags...>])
function(eis_cabecalho_precompilado target)
  cmake_parse_arguments(ARG "" "" "LINKS;CABECALHOS;OPCOES" ${ARGN})
  set(fonte "${CMAKE_CURRENT_BINARY_DIR}/${target}.cpp")
  file(CONFIGURE OUTPUT "${fonte}" CONTENT "// Holder of the shared precompiled header.\n")
  add_library(${target} OBJECT "${fonte}")
  target_link_libraries(${target} PRIVATE ${ARG_LINKS})
  target_compile_options(${target} PRIVATE ${ARG_OPCOES})
  target_precompile_headers(${target} PRIVATE ${ARG_CABECALHOS})
endfunction()

# Unity builds: the sources of a target are compiled in batches of EIS_UNITY_LOTE files, one
# translation unit a batch, so the headers they share are parsed and their templates instantiated
# and compiled once a batch. 0 makes the whole target one unit: the test command's cold builds
# take it (7 to 10 % less processor time than batches of 16; the largest unit needs 1.4 GB),
# while the batches of 16 rebuild less after a one-file change. Sources whose file-local names
# clash with another file's of the same target (a family of per-layout writers with the same local
# helpers, say) are named SEPARADOS and compiled on their own; test files keep their cases in a
# namespace named after the file where their names would clash. EIS_UNITY=OFF compiles every file
# on its own.
option(EIS_UNITY "Compile each target's sources in batches (unity build)" ON)
set(EIS_UNITY_LOTE 16 CACHE STRING "Source files per unity batch (0: the whole target)")

# eis_unidade(<target> [SEPARADOS <files...>])
function(eis_unidade target)
  cmake_parse_arguments(ARG "" "" "SEPARADOS" ${ARGN})
  if(NOT EIS_UNITY)
    return()
  endif()
  set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE ${EIS_UNITY_LOTE})
  foreach(arquivo IN LISTS ARG_SEPARADOS)
    set_source_files_properties(${arquivo} PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
  endforeach()
  # The target's moc files (AUTOMOC's mocs_compilation.cpp, which CMake keeps out of the batches)
  # are compiled in its last batch, which has parsed the headers they include, instead of as a
  # unit of their own that parses them all again.
  set(mocs "${CMAKE_CURRENT_BINARY_DIR}/${target}_autogen/mocs_compilation.cpp")
  set(fonte "${CMAKE_CURRENT_BINARY_DIR}/${target}_mocs.cpp")
  file(CONFIGURE OUTPUT "${fonte}" CONTENT "#include \"${mocs}\"\n")
  set_source_files_properties("${mocs}" PROPERTIES HEADER_FILE_ONLY ON)
  target_sources(${target} PRIVATE "${fonte}")
endfunction()

# eis_programa(<target> <files...> LINKS <targets...>)
# A program of the system (one or a few files over its libraries): compiled like the libraries,
# with their precompiled header.
function(eis_programa target)
  cmake_parse_arguments(ARG "" "" "LINKS" ${ARGN})
  add_executable(${target} ${ARG_UNPARSED_ARGUMENTS})
  target_link_libraries(${target} PRIVATE ${ARG_LINKS})
  target_compile_options(${target} PRIVATE -Wall -Wextra)
  target_precompile_headers(${target} REUSE_FROM eis_pch)
endfunction()

# eis_library(<target> [SUBDIRS <folders...>] [LINKS <targets...>] [SEPARADOS <files...>])
# Builds every .cpp/.h of the calling folder, and of the sub-folders named in SUBDIRS (a family
# of the folder's module kept in a room of its own), into one static library.
function(eis_library target)
  cmake_parse_arguments(ARG "" "" "SUBDIRS;LINKS;SEPARADOS" ${ARGN})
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
  target_precompile_headers(${target} REUSE_FROM eis_pch)
  target_link_libraries(${target} PUBLIC ${ARG_LINKS})
  eis_unidade(${target} SEPARADOS ${ARG_SEPARADOS})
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

# Suites run with EIS_CAPTURA_COMANDOS set in their folder write every statement they run to
# a file of this folder; the dialect check of the other database kinds reads them.
set(EIS_DIR_COMANDOS_SQL "${CMAKE_BINARY_DIR}/comandos_sql")

# The longest a ctest test may run before ctest stops it and fails it by its name, so that a test
# that hangs cannot hold the test command until CI's own limit. One value for every test: the
# longest suite, test_updater, took 1,000 s in the sanitizer build on a loaded 2-core machine and
# 1,353 s as two copies beside busy processes on a loaded 8-core one, and a hang must still end
# inside CI's 90 minutes after the builds and the other suites.
set(EIS_PRAZO_TESTE 2400)

# eis_registra_teste(<name> <add_test arguments after NAME...>)
# The one way a test is registered with ctest: add_test with the test timeout. tests/CMakeLists.txt
# refuses a test registered any other way (eis_confere_prazos).
function(eis_registra_teste name)
  add_test(NAME ${name} ${ARGN})
  set_tests_properties(${name} PROPERTIES TIMEOUT ${EIS_PRAZO_TESTE})
  set_property(GLOBAL APPEND PROPERTY EIS_TESTES_REGISTRADOS ${name})
endfunction()

# eis_test_nas_telas(<test> <filter>)
# The windows of the test are laid out on a screen of 1366 by 768 (tests/support/Tela.h); the tests
# of it the GoogleTest filter names run a second time, as <test>_tela800x600, on one of 800 by 600.
function(eis_test_nas_telas name filtro)
  set(telas ${CMAKE_SOURCE_DIR}/tests/support)
  set_property(TEST ${name} APPEND PROPERTY ENVIRONMENT
               "QT_QPA_PLATFORM=offscreen:configfile=${telas}/tela1366x768.json")
  eis_registra_teste(${name}_tela800x600 COMMAND ${name} --gtest_brief=1 --gtest_filter=${filtro})
  set_tests_properties(${name}_tela800x600 PROPERTIES ENVIRONMENT
                       "QT_QPA_PLATFORM=offscreen:configfile=${telas}/tela800x600.json;LANG=C.UTF-8")
  if(EIS_AMBIENTE_SANITIZADORES)
    set_property(TEST ${name}_tela800x600 APPEND PROPERTY ENVIRONMENT ${EIS_AMBIENTE_SANITIZADORES})
  endif()
endfunction()

# eis_confere_prazos(<folder>)
# Fails the configuration when a test of the folder or of a folder below it was registered by a
# bare add_test, without the timeout of eis_registra_teste.
function(eis_confere_prazos pasta)
  get_property(registrados GLOBAL PROPERTY EIS_TESTES_REGISTRADOS)
  get_property(testes DIRECTORY ${pasta} PROPERTY TESTS)
  foreach(teste IN LISTS testes)
    if(NOT teste IN_LIST registrados)
      message(FATAL_ERROR "${pasta}: the test ${teste} was registered without eis_registra_teste and has no timeout")
    endif()
  endforeach()
  get_property(subpastas DIRECTORY ${pasta} PROPERTY SUBDIRECTORIES)
  foreach(subpasta IN LISTS subpastas)
    eis_confere_prazos(${subpasta})
  endforeach()
endfunction()

# eis_compila_como_teste(<target> [SEPARADOS <files...>])
# Test code (a test executable, a support library or program of the tests): the tests'
# precompiled header, unoptimised whatever the build type, in unity batches. The header is read
# only with the definitions it was made with: the target takes the modules it was made from.
function(eis_compila_como_teste target)
  cmake_parse_arguments(ARG "" "" "SEPARADOS" ${ARGN})
  target_precompile_headers(${target} REUSE_FROM eis_pch_testes)
  target_link_libraries(${target} PRIVATE ${EIS_MODULOS_TESTES})
  target_compile_options(${target} PRIVATE ${EIS_OPCOES_TESTES})
  # A fixture in an anonymous namespace of a batched file is not in the batch's main file.
  target_compile_options(${target} PRIVATE $<$<CXX_COMPILER_ID:GNU>:-Wno-subobject-linkage>)
  eis_unidade(${target} SEPARADOS ${ARG_SEPARADOS})
endfunction()

# eis_apoio_teste(<target> ARQUIVOS <files...> [LINKS <targets...>])
# A helper of the tests of the calling folder that tests of other folders use too (a loopback
# server, the schema check): one static library, compiled once and linked by each of them, instead
# of its sources compiled into every executable. Called before the folder's eis_test, whose
# executable then leaves those files out (and links the library where it uses it).
function(eis_apoio_teste target)
  cmake_parse_arguments(ARG "" "" "ARQUIVOS;LINKS" ${ARGN})
  add_library(${target} STATIC ${ARG_ARQUIVOS})
  target_link_libraries(${target} PUBLIC ${ARG_LINKS} test_support GTest::gtest)
  eis_compila_como_teste(${target})
  list(TRANSFORM ARG_ARQUIVOS PREPEND "${CMAKE_CURRENT_SOURCE_DIR}/")
  set_property(DIRECTORY APPEND PROPERTY EIS_ARQUIVOS_APOIO ${ARG_ARQUIVOS})
endfunction()

# eis_test(<name> [LINKS <targets...>] [SEPARADOS <files...>] [MAIN <target>] [FORA <filter>])
# One GoogleTest executable from every .cpp of the calling tests folder (but the helpers of
# eis_apoio_teste), registered with ctest. MAIN: the test entry, test_main unless named. FORA: the
# tests (a GoogleTest filter) its registration leaves to one of their own (eis_test_a_parte).
function(eis_test name)
  cmake_parse_arguments(ARG "" "MAIN;FORA" "LINKS;SEPARADOS" ${ARGN})
  if(NOT ARG_MAIN)
    set(ARG_MAIN test_main)
  endif()
  file(GLOB sources CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/*.cpp" "${CMAKE_CURRENT_SOURCE_DIR}/*.h")
  get_property(apoio DIRECTORY PROPERTY EIS_ARQUIVOS_APOIO)
  if(apoio)
    list(REMOVE_ITEM sources ${apoio})
  endif()
  if(NOT sources)
    return()
  endif()
  add_executable(${name} ${sources})
  add_dependencies(testes ${name})
  eis_lista_arquivos(${name} "${sources}")
  target_link_libraries(${name} PRIVATE ${ARG_LINKS} test_support ${ARG_MAIN} GTest::gtest GTest::gmock)
  target_compile_definitions(${name} PRIVATE EIS_FIXTURES_DIR="${EIS_FIXTURES_DIR}")
  eis_compila_como_teste(${name} SEPARADOS ${ARG_SEPARADOS})
  if(ARG_FORA)
    eis_registra_teste(${name} COMMAND ${name} --gtest_brief=1 --gtest_filter=-${ARG_FORA})
  else()
    eis_registra_teste(${name} COMMAND ${name} --gtest_brief=1)
  endif()
  set_tests_properties(${name} PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen;LANG=C.UTF-8")
  if(EIS_AMBIENTE_SANITIZADORES)
    set_property(TEST ${name} APPEND PROPERTY ENVIRONMENT ${EIS_AMBIENTE_SANITIZADORES})
  endif()
  if(EIS_CAPTURA_COMANDOS)
    set_property(TEST ${name} APPEND PROPERTY ENVIRONMENT "EIS_CAPTURA_SQL=${EIS_DIR_COMANDOS_SQL}/${name}.jsonl")
    set_property(TEST ${name} APPEND PROPERTY FIXTURES_SETUP comandos_sql)
  endif()
endfunction()

# eis_test_a_parte(<test> <suffix> <filter> [PULADO_SE_FALTA])
# The tests of <test> the GoogleTest filter names (those its eis_test left out with FORA), registered
# as <test>_<suffix> in the environment of <test> (as it stands when called), with their statements
# captured apart, and printed whole (each test's name with its end). PULADO_SE_FALTA: a run where
# they skipped, for lack of what they need here, is told by ctest as skipped, not as passed.
function(eis_test_a_parte name sufixo filtro)
  cmake_parse_arguments(ARG "PULADO_SE_FALTA" "" "" ${ARGN})
  set(teste ${name}_${sufixo})
  eis_registra_teste(${teste} COMMAND ${name} --gtest_filter=${filtro})
  get_test_property(${name} ENVIRONMENT ambiente)
  list(FILTER ambiente EXCLUDE REGEX "^EIS_CAPTURA_SQL=")
  set_tests_properties(${teste} PROPERTIES ENVIRONMENT "${ambiente}")
  if(EIS_CAPTURA_COMANDOS)
    set_property(TEST ${teste} APPEND PROPERTY ENVIRONMENT "EIS_CAPTURA_SQL=${EIS_DIR_COMANDOS_SQL}/${teste}.jsonl")
    set_property(TEST ${teste} APPEND PROPERTY FIXTURES_SETUP comandos_sql)
  endif()
  if(ARG_PULADO_SE_FALTA)
    set_tests_properties(${teste} PROPERTIES SKIP_REGULAR_EXPRESSION "\\[  SKIPPED \\]")
  endif()
endfunction()
