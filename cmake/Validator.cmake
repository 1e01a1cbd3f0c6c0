# The judges' validator as one C++17 file with nothing but the standard
# library, made when configuring from the program's own reader and rules
# (their portable path), so that they stand once: the parts in order, each
# without the includes of the project's headers, which stand before it.
set(QUORVANDEL_VALIDATOR_PARTS
  base/Compiler.h base/Bytes.h core/Limits.h core/LineEnd.h validator/PortableKernels.h
  modes/Reader.h modes/Reader.cpp modes/InputFormat.h modes/InputFormat.cpp validator/ValidatorMain.cpp)
set(QUORVANDEL_VALIDATOR ${PROJECT_BINARY_DIR}/validator/quorvandel-validator.cpp)

string(CONCAT text
  "// The Quorvandel task's input validator, for judges: built with\n"
  "//   g++ -O2 -std=c++17 quorvandel-validator.cpp\n"
  "// it reads a test on standard input and exits 42 if it is valid, 43 with\n"
  "// its first problem on standard output if not. Made from the sources of\n"
  "// quorvandel-testgen ${PROJECT_VERSION}: edit those, not this file.\n")
foreach(part IN LISTS QUORVANDEL_VALIDATOR_PARTS)
  set(path ${PROJECT_SOURCE_DIR}/Testgen/${part})
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${path})
  file(READ ${path} body)
  string(REGEX REPLACE "#include \"[^\"]*\"\n" "" body "${body}")
  string(APPEND text "\n// ---- ${part}\n" "${body}")
endforeach()
file(CONFIGURE OUTPUT ${QUORVANDEL_VALIDATOR} CONTENT "${text}" @ONLY)
