# Build time. A fresh clone compiles everything once, on two cores in CI and on a new
# developer's machine; three things keep that short without changing what is built:
#
# - precompiled headers: the Qt headers nearly every source includes are parsed once per
#   library (station_core: Qt Core only, so the floor check still holds; station: Qt Widgets
#   too) and once for all the tests (Qt Widgets and Qt Test; the first test builds it, the
#   others reuse it). Sources keep their own includes.
# - unity build: the two libraries compile their sources in batches (STATION_UNITY_BUILD,
#   on by default; -DSTATION_UNITY_BUILD=OFF compiles file by file, e.g. to check includes).
#   Helpers in anonymous namespaces must therefore have names unique in their library.
# - a fast linker (lld, else gold) where the toolchain has one: every test links the
#   windows library whole.
# - line tables for debugging (-g1) in RelWithDebInfo: backtraces keep their functions, files
#   and lines, and objects and links shrink to a quarter. -DSTATION_FULL_DEBUG_INFO=ON gives
#   the full information (variables, types) for a debugger session.
#
# With ccache (CMAKE_CXX_COMPILER_LAUNCHER=ccache) the precompiled headers stay cacheable:
# CCACHE_SLOPPINESS must hold pch_defines,time_macros.

option(STATION_UNITY_BUILD "Compile the libraries' sources in batches" ON)
option(STATION_FAST_LINKER "Link with lld or gold when the compiler accepts it" ON)
option(STATION_FULL_DEBUG_INFO "Full debug information (-g) instead of line tables (-g1)" OFF)

if(NOT STATION_FULL_DEBUG_INFO)
  foreach(flags CMAKE_CXX_FLAGS_RELWITHDEBINFO CMAKE_C_FLAGS_RELWITHDEBINFO)
    string(REGEX REPLACE "(^| )-g( |$)" "\\1-g1\\2" ${flags} "${${flags}}")
  endforeach()
endif()

set(STATION_CORE_PCH
  "<QByteArray>" "<QDate>" "<QDateTime>" "<QHash>" "<QList>" "<QMap>" "<QObject>"
  "<QPointer>" "<QSet>" "<QString>" "<QStringList>" "<QTimer>" "<QVariant>" "<QVector>"
  "<functional>" "<memory>" "<optional>" "<vector>")
set(STATION_WINDOW_PCH ${STATION_CORE_PCH}
  "<QApplication>" "<QCheckBox>" "<QComboBox>" "<QDialog>" "<QFrame>" "<QGridLayout>"
  "<QGroupBox>" "<QHBoxLayout>" "<QHeaderView>" "<QKeyEvent>" "<QLabel>" "<QLineEdit>"
  "<QPushButton>" "<QTableWidget>" "<QToolButton>" "<QVBoxLayout>" "<QWidget>")
set(STATION_TEST_PCH ${STATION_WINDOW_PCH} "<QSignalSpy>" "<QTest>")

if(STATION_FAST_LINKER)
  include(CheckLinkerFlag)
  check_linker_flag(CXX -fuse-ld=lld STATION_HAVE_LLD)
  if(STATION_HAVE_LLD)
    add_link_options(-fuse-ld=lld)
  else()
    check_linker_flag(CXX -fuse-ld=gold STATION_HAVE_GOLD)
    if(STATION_HAVE_GOLD)
      add_link_options(-fuse-ld=gold)
    endif()
  endif()
endif()

# ccache caches a compilation that uses a precompiled header only with -fpch-preprocess.
if(CMAKE_CXX_COMPILER_LAUNCHER MATCHES "ccache")
  add_compile_options(-fpch-preprocess)
endif()

# The tests' own sources and the development tools (demo host, scale simulator, label renderer)
# compile without optimisation, in about half the time: the libraries they run keep the build
# type's optimisation, and so do the benchmarks. -DSTATION_OPTIMIZE_TESTS=ON compiles them like
# the libraries.
option(STATION_OPTIMIZE_TESTS "Compile the tests and development tools with the build type's optimisation" OFF)
set(STATION_TEST_COMPILE_OPTIONS "")
if(NOT STATION_OPTIMIZE_TESTS AND CMAKE_CXX_COMPILER_ID MATCHES "GNU|Clang")
  set(STATION_TEST_COMPILE_OPTIONS -O0)
endif()
function(station_unoptimized target)
  target_compile_options(${target} PRIVATE ${STATION_TEST_COMPILE_OPTIONS})
endfunction()

# station_speed_up_library(<target> <pch list variable> [ALONE <sources...>])
# ALONE: sources compiled on their own, outside the batches, because a helper in their
# anonymous namespace has the name of one in another source of the library.
function(station_speed_up_library target pch)
  cmake_parse_arguments(S "" "" "ALONE" ${ARGN})
  target_precompile_headers(${target} PRIVATE ${${pch}})
  if(STATION_UNITY_BUILD)
    set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE 8)
    set_source_files_properties(${S_ALONE} TARGET_DIRECTORY ${target}
                                PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
  endif()
endfunction()

# station_speed_up_test(<test target>): the tests' shared precompiled header, built by the
# first test and reused by the others. A test's moc output is included by its own source, so
# the file automoc compiles beside it is empty: it skips the header (loading it costs a second).
function(station_speed_up_test target)
  set_source_files_properties(${CMAKE_CURRENT_BINARY_DIR}/${target}_autogen/mocs_compilation.cpp
                              TARGET_DIRECTORY ${target} PROPERTIES SKIP_PRECOMPILE_HEADERS ON)
  get_property(owner GLOBAL PROPERTY STATION_TEST_PCH_OWNER)
  if(owner)
    target_precompile_headers(${target} REUSE_FROM ${owner})
  else()
    target_precompile_headers(${target} PRIVATE ${STATION_TEST_PCH})
    set_property(GLOBAL PROPERTY STATION_TEST_PCH_OWNER ${target})
  endif()
endfunction()
