# The judges' validators, each one C++17 file with nothing but the standard
# library, made when configuring from the program's own reader and rules
# (their portable path), so that they stand once: the parts in order, each
# without the includes of the project's headers, which stand before it.
#
# The rule of the parts: a part includes standard headers and, of the
# project's headers, only earlier parts (or a header that an earlier part
# stands in for); configuring fails on any other. All the parts are one
# translation unit, so a file-local name (in an anonymous namespace, or
# static) is one that no other part declares; every build compiles the files,
# so a clash fails it.

# The parts both validators share; each ends with its own main.
set(QUORVANDEL_VALIDATOR_PARTS
  base/Compiler.h base/Bytes.h core/Limits.h core/InputRules.h core/LineEnd.h validator/PortableKernels.h
  format/Reader.h format/Reader.cpp format/InputFormat.h format/InputFormat.cpp validator/StandardInput.h)
# Pairs of a part and the program's header it stands in for.
set(QUORVANDEL_VALIDATOR_STAND_INS validator/PortableKernels.h kernels/Kernels.h)

# Joins the parts and main into file, under the comment head, which names
# the file as @name@.
function(quorvandel_join_validator file main head)
  get_filename_component(name ${file} NAME)
  string(CONFIGURE "${head}" text @ONLY)
  set(standing "")
  foreach(part IN LISTS QUORVANDEL_VALIDATOR_PARTS main)
    set(path ${PROJECT_SOURCE_DIR}/Testgen/${part})
    set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${path})
    file(READ ${path} body)
    string(REPLACE "\r\n" "\n" body "${body}")
    # The includes the join deletes must be of what already stands.
    string(REGEX MATCHALL "#include \"[^\"]*\"\n" includes "${body}")
    foreach(include IN LISTS includes)
      string(REGEX REPLACE "#include \"([^\"]*)\"\n" "\\1" header "${include}")
      if(NOT header IN_LIST standing)
        message(FATAL_ERROR "The validator's part Testgen/${part} includes \"${header}\", which is not an earlier "
          "part: a part includes standard headers and, of the project's, only those listed before it in "
          "QUORVANDEL_VALIDATOR_PARTS, or stood in for by one of them (QUORVANDEL_VALIDATOR_STAND_INS), "
          "in cmake/Validator.cmake.")
      endif()
    endforeach()
    list(APPEND standing ${part})
    set(pairs ${QUORVANDEL_VALIDATOR_STAND_INS})
    while(pairs)
      list(POP_FRONT pairs standIn header)
      if(part STREQUAL standIn)
        list(APPEND standing ${header})
      endif()
    endwhile()
    string(REGEX REPLACE "#include \"[^\"]*\"\n" "" body "${body}")
    string(APPEND text "\n// ---- ${part}\n" "${body}")
  endforeach()
  # LF whatever the checkout's line ends: the layouts ship it so on every system.
  file(CONFIGURE OUTPUT ${file} CONTENT "${text}" @ONLY NEWLINE_STYLE UNIX)
endfunction()

# Its bytes as a C++ array named variable, with its name, into the header
# text in out.
function(quorvandel_embed_validator file variable out)
  get_filename_component(name ${file} NAME)
  file(READ ${file} hex HEX)
  string(REGEX REPLACE "([0-9a-f][0-9a-f])" "'\\\\x\\1'," bytes "${hex}")
  string(REPEAT "'[^']+'," 16 line)
  string(REGEX REPLACE "(${line})" "\\1\n" bytes "${bytes}")
  set(${out} "${${out}}
constexpr char ${variable}_NAME[] = \"${name}\";
// Its bytes, and a zero after them.
constexpr char ${variable}[] = {
${bytes}'\\0'};
" PARENT_SCOPE)
endfunction()

# Kattis's and DOMjudge's: 42 valid, 43 not.
set(QUORVANDEL_VALIDATOR ${PROJECT_BINARY_DIR}/validator/quorvandel-validator.cpp)
quorvandel_join_validator(${QUORVANDEL_VALIDATOR} validator/ValidatorMain.cpp
  "// The Quorvandel task's input validator, for judges: built with
//   g++ -O2 -std=c++17 @name@
// it reads a test on standard input and exits 42 if it is valid, 43 with
// its first problem on standard output if not. Made from the sources of
// quorvandel-testgen ${PROJECT_VERSION}: edit those, not this file.
")
# Polygon's: 0 valid, not 0 otherwise.
set(QUORVANDEL_POLYGON_VALIDATOR ${PROJECT_BINARY_DIR}/validator/quorvandel-polygon-validator.cpp)
quorvandel_join_validator(${QUORVANDEL_POLYGON_VALIDATOR} validator/PolygonValidatorMain.cpp
  "// The Quorvandel task's input validator, for Polygon: built with
//   g++ -O2 -std=c++17 @name@
// it reads a test on standard input and exits 0 if it is valid, 1 with its
// first problem on standard error if not. Made from the sources of
// quorvandel-testgen ${PROJECT_VERSION}: edit those, not this file.
")

# The same bytes inside the program, for the layouts that hold a
# validator's source beside the tests.
set(embedded "")
quorvandel_embed_validator(${QUORVANDEL_VALIDATOR} VALIDATOR_SOURCE embedded)
quorvandel_embed_validator(${QUORVANDEL_POLYGON_VALIDATOR} POLYGON_VALIDATOR_SOURCE embedded)
file(CONFIGURE OUTPUT ${PROJECT_BINARY_DIR}/generated/ValidatorSource.h CONTENT
"// Made by the build from the validators' files.
#ifndef QUORVANDEL_VALIDATOR_SOURCE_H
#define QUORVANDEL_VALIDATOR_SOURCE_H
${embedded}
#endif
" @ONLY NEWLINE_STYLE UNIX)

# Every build compiles the very file it ships, so that a part that breaks it
# (a file-local name that two parts define) breaks the build, not a judge's.
add_executable(quorvandel-validator ${QUORVANDEL_VALIDATOR})
add_executable(quorvandel-polygon-validator ${QUORVANDEL_POLYGON_VALIDATOR})
