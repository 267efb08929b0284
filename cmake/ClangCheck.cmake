# The core compiles with clang as well as GCC: the fuzz build (`make fuzz`)
# builds it with the clang that `scripts/install-deps.sh fuzz` installs, and a
# source only GCC takes would break that build. So every build with GCC also
# runs clang++ -fsyntax-only over each source of the core, beside the
# compiles (unit by unit, as many at once as the build runs jobs), with the
# build's warnings: a source clang refuses fails the build, and so does one
# it warns about where warnings are errors (VELMORA_WERROR). A unit is checked again when it or a header
# it reads changes. The standard headers the core precompiles are
# precompiled for clang too (once), so a unit reads only its own headers.
#
# -DVELMORA_CLANG_CHECK=ON requires clang++ (CI: the Makefile sets it), OFF
# leaves the pass out, AUTO (the default) runs it when clang++ is there and
# says that it is skipped when not.
set(VELMORA_CLANG_CHECK AUTO CACHE STRING "compile every core source with clang++ -fsyntax-only too (ON, OFF, AUTO)")
set_property(CACHE VELMORA_CLANG_CHECK PROPERTY STRINGS ON OFF AUTO)

# velmora_clang_check(<target> <sources...>): the pass over <sources>, built
# with <target>'s include folders and definitions (and each source's own).
function(velmora_clang_check target)
  if(NOT VELMORA_CLANG_CHECK OR VELMORA_CLANG_CHECK STREQUAL "OFF")
    return()
  endif()
  if(CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    return()  # the build itself is the check
  endif()
  find_program(VELMORA_CLANGXX clang++)
  if(NOT VELMORA_CLANGXX)
    if(VELMORA_CLANG_CHECK STREQUAL "ON")
      message(FATAL_ERROR "clang++ not found, and VELMORA_CLANG_CHECK=ON: scripts/install-deps.sh fuzz installs it")
    endif()
    message(WARNING "clang++ not found: the clang pass over the core sources is skipped "
                    "(scripts/install-deps.sh fuzz installs clang)")
    return()
  endif()

  set(dir ${CMAKE_BINARY_DIR}/clang_check)
  # The compiler's own folders left out (the libraries' imported targets name
  # /usr/include, which given with -I would come before the C++ headers').
  set(implicit)
  foreach(d ${CMAKE_CXX_IMPLICIT_INCLUDE_DIRECTORIES})
    string(REPLACE "." "\\." d "${d}")
    string(REPLACE "+" "\\+" d "${d}")
    list(APPEND implicit "${d}")
  endforeach()
  list(JOIN implicit "|" implicit)
  set(incs "$<FILTER:$<TARGET_PROPERTY:${target},INCLUDE_DIRECTORIES>,EXCLUDE,^(${implicit})$>")
  set(defs "$<TARGET_PROPERTY:${target},COMPILE_DEFINITIONS>")
  # The warnings the GCC build asks for, refused as it refuses them
  # (VELMORA_WERROR): a warning only clang gives fails the build as well.
  set(warnings -Wall -Wextra -Werror=unused-result)
  if(VELMORA_WERROR)
    list(APPEND warnings -Werror)
  endif()
  set(flags -std=gnu++${CMAKE_CXX_STANDARD} ${warnings} "$<$<BOOL:${incs}>:-I$<JOIN:${incs},$<SEMICOLON>-I>>"
            "$<$<BOOL:${defs}>:-D$<JOIN:${defs},$<SEMICOLON>-D>>")

  # The precompiled standard headers (VELMORA_PCH_STD).
  set(pch_header ${dir}/std.h)
  set(text "")
  foreach(h ${VELMORA_PCH_STD})
    string(APPEND text "#include ${h}\n")
  endforeach()
  file(CONFIGURE OUTPUT ${pch_header} CONTENT "${text}")
  set(pch ${dir}/std.h.pch)
  # The templates the standard headers use are instantiated once, in the
  # precompiled header, not again in every unit that reads it (a fifth of
  # the pass's time). Where this clang does not know the flag, every unit
  # instantiates them as before.
  if(NOT DEFINED VELMORA_CLANG_PCH_INSTANTIATE)
    execute_process(COMMAND ${VELMORA_CLANGXX} -fpch-instantiate-templates -x c++-header -fsyntax-only -
                    INPUT_FILE /dev/null RESULT_VARIABLE rc OUTPUT_QUIET ERROR_QUIET)
    if(rc EQUAL 0)
      set(VELMORA_CLANG_PCH_INSTANTIATE -fpch-instantiate-templates CACHE INTERNAL "")
    else()
      set(VELMORA_CLANG_PCH_INSTANTIATE "" CACHE INTERNAL "")
    endif()
  endif()
  add_custom_command(OUTPUT ${pch}
    COMMAND ${VELMORA_CLANGXX} -x c++-header ${flags} ${VELMORA_CLANG_PCH_INSTANTIATE} -MD -MF ${pch}.d -MT ${pch}
            ${pch_header} -o ${pch}
    DEPENDS ${pch_header}
    DEPFILE ${pch}.d
    COMMENT "clang++: precompiling the standard headers for the clang pass"
    COMMAND_EXPAND_LISTS VERBATIM)

  set(stamps)
  foreach(src ${ARGN})
    file(RELATIVE_PATH rel ${CMAKE_SOURCE_DIR} ${src})
    set(stamp ${dir}/${rel}.ok)
    get_filename_component(stamp_dir ${stamp} DIRECTORY)
    file(MAKE_DIRECTORY ${stamp_dir})
    get_source_file_property(own ${src} COMPILE_DEFINITIONS)
    set(own_defs)
    if(own)
      foreach(d ${own})
        list(APPEND own_defs -D${d})
      endforeach()
    endif()
    add_custom_command(OUTPUT ${stamp}
      COMMAND ${VELMORA_CLANGXX} -fsyntax-only ${flags} ${own_defs} -include-pch ${pch}
              -MD -MF ${stamp}.d -MT ${stamp} ${src}
      COMMAND ${CMAKE_COMMAND} -E touch ${stamp}
      DEPENDS ${src} ${pch}
      DEPFILE ${stamp}.d
      COMMENT "clang++ -fsyntax-only ${rel}"
      COMMAND_EXPAND_LISTS VERBATIM)
    list(APPEND stamps ${stamp})
  endforeach()
  add_custom_target(${target}_clang_check ALL DEPENDS ${stamps})
endfunction()
