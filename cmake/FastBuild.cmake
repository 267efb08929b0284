# What keeps a build from nothing short on a small machine (CI has two cores
# and no compiler cache):
#  - ccache when it is there, told that precompiled headers are safe to cache
#    (CCACHE_DISABLE=1 turns it off; the Makefile does so under CI). A build
#    configured with CCACHE_DISABLE set does not start it at all: it would
#    only pass each compile on, through a cmake process of its own;
#  - the fastest linker the compiler can use (lld, else gold): every test
#    program links the whole core with its debug information;
#  - precompiled headers for the standard library and Qt (velmora_precompile
#    below). -DVELMORA_PCH=OFF builds without them, which shows a file that
#    leans on the precompiled header for an include of its own.
include(CheckLinkerFlag)

find_program(CCACHE_PROGRAM ccache)
# ccache's own reading of CCACHE_DISABLE: set to anything but 0, false, no or disable.
string(TOLOWER "$ENV{CCACHE_DISABLE}" VELMORA_CCACHE_OFF)
if(DEFINED ENV{CCACHE_DISABLE} AND NOT VELMORA_CCACHE_OFF MATCHES "^(0|false|no|disable)$")
  set(VELMORA_CCACHE_OFF ON)
else()
  set(VELMORA_CCACHE_OFF OFF)
endif()
if(CCACHE_PROGRAM AND NOT CMAKE_CXX_COMPILER_LAUNCHER AND NOT VELMORA_CCACHE_OFF)
  set(CMAKE_CXX_COMPILER_LAUNCHER ${CMAKE_COMMAND} -E env
      CCACHE_SLOPPINESS=pch_defines,time_macros,include_file_mtime,include_file_ctime ${CCACHE_PROGRAM})
endif()

option(VELMORA_FAST_LINKER "link with lld or gold when the compiler can" ON)
if(VELMORA_FAST_LINKER)
  foreach(ld lld gold)
    check_linker_flag(CXX "-fuse-ld=${ld}" VELMORA_HAVE_LD_${ld})
    if(VELMORA_HAVE_LD_${ld})
      add_link_options(-fuse-ld=${ld})
      break()
    endif()
  endforeach()
endif()

# -DVELMORA_DEBUG_INFO=OFF (the Makefile under CI) keeps the optimisation of
# RelWithDebInfo and drops its debug information.
option(VELMORA_DEBUG_INFO "debug information in RelWithDebInfo builds" ON)
if(NOT VELMORA_DEBUG_INFO)
  string(REGEX REPLACE "(^| )-g[0-9]*" "" CMAKE_CXX_FLAGS_RELWITHDEBINFO "${CMAKE_CXX_FLAGS_RELWITHDEBINFO}")
endif()

option(VELMORA_PCH "precompiled headers for the core and UI libraries" ON)
# Measured on a loaded machine, one file at a time: a core test file compiles
# about 18 % faster with the precompiled Google Test and standard headers, a
# UI test file about 28 % faster with Qt's as well; each precompiled header
# is built once and shared by all core (or all UI) test programs.
option(VELMORA_TEST_PCH "precompiled headers for the test programs as well" ON)
# -DVELMORA_TEST_OPTIMIZE=-Og (the Makefile under CI) compiles the test
# programs and their support at that level;
# the libraries they test keep the build type's. A UI test file compiles
# about 20 % faster at -O1 than at -O2, a test program's unit about a quarter
# faster again at -Og (test_lists: 59 against 45 CPU seconds), which still
# runs the flow analysis that -Wmaybe-uninitialized needs.
set(VELMORA_TEST_OPTIMIZE "" CACHE STRING "optimisation flag for the test programs (empty: the build type's)")
function(velmora_test_optimize target)
  if(VELMORA_TEST_OPTIMIZE)
    target_compile_options(${target} PRIVATE ${VELMORA_TEST_OPTIMIZE})
  endif()
endfunction()

# The headers most files include; each target set below shares one
# precompiled header (REUSE_FROM) when its compile options are the same.
set(VELMORA_PCH_STD <algorithm> <chrono> <cmath> <cstdint> <cstdio> <cstdlib> <cstring> <functional> <map>
    <memory> <optional> <set> <stdexcept> <string> <string_view> <utility> <vector>)
set(VELMORA_PCH_QT <QApplication> <QWidget> <QString> <QAction> <QMenu> <QMenuBar> <QLabel> <QPushButton>
    <QLineEdit> <QCheckBox> <QRadioButton> <QGroupBox> <QKeyEvent> <QPainter> <QImage> <QPointer> <QTimer>)
set(VELMORA_PCH_TEST <gtest/gtest.h> <filesystem>)

# velmora_precompile(<target> <headers...>): <target> precompiles the headers.
function(velmora_precompile target)
  if(VELMORA_PCH)
    target_precompile_headers(${target} PRIVATE ${ARGN})
  endif()
endfunction()
# The same for test targets (VELMORA_TEST_PCH).
function(velmora_precompile_test target)
  if(VELMORA_PCH AND VELMORA_TEST_PCH)
    target_precompile_headers(${target} PRIVATE ${ARGN})
  endif()
endfunction()
# velmora_precompile_reuse(<target> <host>): test target <target> uses <host>'s precompiled header.
function(velmora_precompile_reuse target host)
  if(VELMORA_PCH AND VELMORA_TEST_PCH)
    target_precompile_headers(${target} REUSE_FROM ${host})
  endif()
endfunction()
