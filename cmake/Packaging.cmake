# Install rules and the packages CPack makes of them: a .deb and a .tar.gz on
# Linux, a .zip on Windows.
set(QUORVANDEL_DOCS ${PROJECT_SOURCE_DIR}/README.md ${PROJECT_SOURCE_DIR}/LICENSE
    ${PROJECT_SOURCE_DIR}/tests/Testgen/testset.sha256)
if(WIN32)
  # What a Windows user unzips: the program beside its documents.
  install(TARGETS quorvandel-testgen RUNTIME DESTINATION .)
  install(FILES ${QUORVANDEL_DOCS} DESTINATION .)
  set(CPACK_GENERATOR ZIP)
else()
  install(TARGETS quorvandel-testgen RUNTIME DESTINATION bin)
  install(FILES ${QUORVANDEL_DOCS} DESTINATION share/doc/quorvandel-testgen)
  set(CPACK_GENERATOR DEB TGZ)
endif()

set(CPACK_PACKAGE_NAME quorvandel-testgen)
set(CPACK_PACKAGE_VENDOR "The Quorvandel test-set generator developers")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "generator of the fixed ${QUORVANDEL_TEST_COUNT}-file test set of the Quorvandel task")
set(CPACK_PACKAGE_DESCRIPTION
    "Writes the complete, fixed set of ${QUORVANDEL_TEST_COUNT} input files for the Quorvandel task:\n"
    "n points and q query points with k integer coordinates each. The set is\n"
    "the same, byte for byte, on every platform. The program can also check a\n"
    "folder against the set (--verify) and validate any test file strictly\n"
    "against the task's input format and limits (--validate).")
list(JOIN CPACK_PACKAGE_DESCRIPTION "" CPACK_PACKAGE_DESCRIPTION)
set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)
set(CPACK_STRIP_FILES ON)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "Quorvandel developers <maintainers@quorvandel.invalid>")
set(CPACK_DEBIAN_PACKAGE_SECTION devel)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)

include(CPack)
