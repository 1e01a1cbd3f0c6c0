# The files a Debian package documents itself with, made from the project's
# own: the changelog from CHANGELOG.md, the copyright file from LICENSE.

# Day of the week of a date, 0 for Sunday (Sakamoto's method).
function(quorvandel_weekday year month day out)
  set(offsets 0 3 2 5 0 3 5 1 4 6 2 4)
  math(EXPR index "${month} - 1")
  list(GET offsets ${index} offset)
  if(month LESS 3)
    math(EXPR year "${year} - 1")
  endif()
  math(EXPR weekday "(${year} + ${year} / 4 - ${year} / 100 + ${year} / 400 + ${offset} + ${day}) % 7")
  set(${out} ${weekday} PARENT_SCOPE)
endfunction()

# CHANGELOG.md's entries ("## VERSION — YYYY-MM-DD", then "- " items with
# indented continuation lines) as a Debian changelog, signed by maintainer.
function(quorvandel_debian_changelog package maintainer out)
  file(STRINGS ${PROJECT_SOURCE_DIR}/CHANGELOG.md lines ENCODING UTF-8)
  set(days Sun Mon Tue Wed Thu Fri Sat)
  set(months Jan Feb Mar Apr May Jun Jul Aug Sep Oct Nov Dec)
  set(text "")
  set(trailer "")
  foreach(line IN LISTS lines)
    if(line MATCHES "^## ([0-9.]+) — ([0-9]+)-([0-9]+)-([0-9]+)$")
      set(version ${CMAKE_MATCH_1})
      set(year ${CMAKE_MATCH_2})
      math(EXPR month "1${CMAKE_MATCH_3} - 100")
      math(EXPR day "1${CMAKE_MATCH_4} - 100")
      quorvandel_weekday(${year} ${month} ${day} weekday)
      list(GET days ${weekday} dayName)
      math(EXPR monthIndex "${month} - 1")
      list(GET months ${monthIndex} monthName)
      string(APPEND text "${trailer}${package} (${version}) unstable; urgency=medium\n\n")
      set(trailer "\n -- ${maintainer}  ${dayName}, ${CMAKE_MATCH_4} ${monthName} ${year} 00:00:00 +0000\n\n")
    elseif(NOT version)
      # The file's own introduction, before the first entry.
    elseif(line MATCHES "^- (.*)$")
      string(APPEND text "  * ${CMAKE_MATCH_1}\n")
    elseif(line MATCHES "^  (.*)$")
      string(APPEND text "    ${CMAKE_MATCH_1}\n")
    elseif(NOT line STREQUAL "")
      message(FATAL_ERROR "CHANGELOG.md: not an entry, an item or its continuation: ${line}")
    endif()
  endforeach()
  string(REGEX REPLACE "\n\n$" "\n" trailer "${trailer}")
  file(WRITE ${out} "${text}${trailer}")
endfunction()

# LICENSE as a machine-readable Debian copyright file: the MIT licence is
# what Debian calls Expat.
function(quorvandel_debian_copyright package contact out)
  file(READ ${PROJECT_SOURCE_DIR}/LICENSE licence)
  string(REGEX REPLACE "^.*Copyright \\(c\\) [^\n]*\n\n" "" terms "${licence}")
  string(REGEX REPLACE "\n+$" "" terms "${terms}")
  string(REPLACE "\n\n" "\n.\n" terms "${terms}")
  string(REPLACE "\n" "\n " terms "${terms}")
  file(WRITE ${out}
    "Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/\n"
    "Upstream-Name: ${package}\n"
    "Upstream-Contact: ${contact}\n"
    "\n"
    "Files: *\n"
    "Copyright: ${QUORVANDEL_COPYRIGHT_YEARS} ${QUORVANDEL_AUTHORS}\n"
    "License: Expat\n"
    " ${terms}\n")
  if(QUORVANDEL_STATIC_PIE)
    # What a statically linked program carries of the system's libraries,
    # and where their source is.
    execute_process(COMMAND getconf GNU_LIBC_VERSION OUTPUT_VARIABLE libc OUTPUT_STRIP_TRAILING_WHITESPACE
                    COMMAND_ERROR_IS_FATAL ANY)
    string(REGEX MATCH "^[0-9]+" gcc "${CMAKE_CXX_COMPILER_VERSION}")
    file(APPEND ${out}
      "\n"
      "Files: bin/${package}\n"
      "Copyright: Free Software Foundation, Inc. and others\n"
      "Comment: The program has linked into it the GNU C Library (${libc}) and\n"
      " GCC's C++ runtime library (libstdc++, GCC ${CMAKE_CXX_COMPILER_VERSION}), as the build machine\n"
      " has them. Their source is at https://sourceware.org/glibc/ and\n"
      " https://gcc.gnu.org/, and in the Debian source packages glibc and gcc of\n"
      " the build machine's release (apt-get source glibc gcc-${gcc}).\n"
      "License: LGPL-2.1+ and GPL-3+ with GCC-exception-3.1\n"
      " The GNU C Library is under the GNU Lesser General Public License, version\n"
      " 2.1 or later; libstdc++ under the GNU General Public License, version 3\n"
      " or later, with the GCC Runtime Library Exception, version 3.1. On Debian\n"
      " their texts are in /usr/share/common-licenses/LGPL-2.1 and\n"
      " /usr/share/common-licenses/GPL-3.\n")
  endif()
endfunction()
