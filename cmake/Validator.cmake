# The judges' validator as one C++17 file with nothing but the standard
# library, made when configuring from the program's own reader and rules
# (their portable path), so that they stand once: the parts in order, each
# without the includes of the project's headers, which stand before it.
#
# The rule of the parts: a part includes standard headers and, of the
# project's headers, only earlier parts (or a header that an earlier part
# stands in for); configuring fails on any other. All the parts are one
# translation unit, so a file-local name (in an anonymous namespace, or
# static) is one that no other part declares; every build compiles the file,
# so a clash fails it.
set(QUORVANDEL_VALIDATOR_PARTS
  base/Compiler.h base/Bytes.h core/Limits.h core/InputRules.h core/LineEnd.h validator/PortableKernels.h
  format/Reader.h format/Reader.cpp format/InputFormat.h format/InputFormat.cpp validator/ValidatorMain.cpp)
# Pairs of a part and the program's header it stands in for.
set(QUORVANDEL_VALIDATOR_STAND_INS validator/PortableKernels.h kernels/Kernels.h)
set(QUORVANDEL_VALIDATOR ${PROJECT_BINARY_DIR}/validator/quorvandel-validator.cpp)

string(CONCAT text
  "// The Quorvandel task's input validator, for judges: built with\n"
  "//   g++ -O2 -std=c++17 quorvandel-validator.cpp\n"
  "// it reads a test on standard input and exits 42 if it is valid, 43 with\n"
  "// its first problem on standard output if not. Made from the sources of\n"
  "// quorvandel-testgen ${PROJECT_VERSION}: edit those, not this file.\n")
set(standing "")
foreach(part IN LISTS QUORVANDEL_VALIDATOR_PARTS)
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
file(CONFIGURE OUTPUT ${QUORVANDEL_VALIDATOR} CONTENT "${text}" @ONLY NEWLINE_STYLE UNIX)

# The same bytes inside the program, for the layouts that hold the
# validator's source beside the tests.
get_filename_component(QUORVANDEL_VALIDATOR_NAME ${QUORVANDEL_VALIDATOR} NAME)
file(READ ${QUORVANDEL_VALIDATOR} hex HEX)
string(REGEX REPLACE "([0-9a-f][0-9a-f])" "'\\\\x\\1'," bytes "${hex}")
string(REPEAT "'[^']+'," 16 line)
string(REGEX REPLACE "(${line})" "\\1\n" bytes "${bytes}")
file(CONFIGURE OUTPUT ${PROJECT_BINARY_DIR}/generated/ValidatorSource.h CONTENT
"// Made by the build from ${QUORVANDEL_VALIDATOR_NAME}.
#ifndef QUORVANDEL_VALIDATOR_SOURCE_H
#define QUORVANDEL_VALIDATOR_SOURCE_H

constexpr char VALIDATOR_SOURCE_NAME[] = \"${QUORVANDEL_VALIDATOR_NAME}\";
// Its bytes, and a zero after them.
constexpr char VALIDATOR_SOURCE[] = {
${bytes}'\\0'};

#endif
" @ONLY NEWLINE_STYLE UNIX)

# Every build compiles the very file it ships, so that a part that breaks it
# (a file-local name that two parts define) breaks the build, not a judge's.
add_executable(quorvandel-validator ${QUORVANDEL_VALIDATOR})
