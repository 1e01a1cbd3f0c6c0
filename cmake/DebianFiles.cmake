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
endfunction()
