# Install rules and the packages CPack makes of them: a .deb, and from the
# static build a .tar.gz, on Linux; a .zip on Windows.
include(${CMAKE_CURRENT_LIST_DIR}/DebianFiles.cmake)

set(QUORVANDEL_PACKAGE quorvandel-testgen)
# Who answers for the packages: the project's makers, as the licence names them.
set(QUORVANDEL_MAINTAINER "${QUORVANDEL_AUTHORS} <maintainers@quorvandel.org>")

set(QUORVANDEL_MANIFESTS ${PROJECT_SOURCE_DIR}/tests/Testgen)
# The documents the README links to, beside it in every package.
file(GLOB QUORVANDEL_DOCS ${PROJECT_SOURCE_DIR}/doc/*.md)
set(QUORVANDEL_DOC_BUILD ${PROJECT_BINARY_DIR}/doc)
# The documents below are made when configuring, from these sources.
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS
             ${PROJECT_SOURCE_DIR}/CHANGELOG.md ${PROJECT_SOURCE_DIR}/LICENSE)
set(QUORVANDEL_MAN_PAGE ${QUORVANDEL_DOC_BUILD}/quorvandel-testgen.1)
configure_file(${PROJECT_SOURCE_DIR}/doc/quorvandel-testgen.1.in ${QUORVANDEL_MAN_PAGE} @ONLY)
# The shell's completion, with the tests' numbers from the plan.
set(QUORVANDEL_BASH_COMPLETION ${QUORVANDEL_DOC_BUILD}/quorvandel-testgen.bash)
configure_file(${PROJECT_SOURCE_DIR}/doc/quorvandel-testgen.bash.in ${QUORVANDEL_BASH_COMPLETION} @ONLY)

if(WIN32)
  # What a Windows user unzips: the program beside its documents, the manual
  # page as text, and both manifests, each named for the files it fits.
  install(TARGETS quorvandel-testgen RUNTIME DESTINATION .)
  install(FILES ${PROJECT_SOURCE_DIR}/README.md ${PROJECT_SOURCE_DIR}/LICENSE ${PROJECT_SOURCE_DIR}/CHANGELOG.md
          DESTINATION .)
  install(FILES ${QUORVANDEL_MANIFESTS}/testset-crlf.sha256 DESTINATION .)
  install(FILES ${QUORVANDEL_VALIDATOR} ${QUORVANDEL_POLYGON_VALIDATOR} DESTINATION share/quorvandel-testgen)
  install(FILES ${QUORVANDEL_DOCS} DESTINATION doc)
  install(FILES ${QUORVANDEL_MANIFESTS}/testset.sha256 DESTINATION . RENAME testset-lf.sha256)
  find_program(GROFF groff)
  if(GROFF)
    # Plain text, no overstriking or escapes, with CR LF for Notepad.
    execute_process(COMMAND ${GROFF} -man -Tascii -P-c -P-b -P-u ${QUORVANDEL_MAN_PAGE}
                    OUTPUT_VARIABLE manual COMMAND_ERROR_IS_FATAL ANY)
    string(REPLACE "\n" "\r\n" manual "${manual}")
    file(WRITE ${QUORVANDEL_DOC_BUILD}/quorvandel-testgen.txt "${manual}")
    install(FILES ${QUORVANDEL_DOC_BUILD}/quorvandel-testgen.txt DESTINATION .)
  else()
    message(WARNING "no groff: the .zip gets no text of the manual page")
  endif()
  set(CPACK_GENERATOR ZIP)
else()
  set(docs share/doc/${QUORVANDEL_PACKAGE})
  # Made when configuring, as the manual page is; compressed as Debian wants
  # them: gzip -9n, no name or time inside.
  find_program(GZIP gzip REQUIRED)
  quorvandel_debian_changelog(${QUORVANDEL_PACKAGE} "${QUORVANDEL_MAINTAINER}" ${QUORVANDEL_DOC_BUILD}/changelog)
  quorvandel_debian_copyright(${QUORVANDEL_PACKAGE} "${QUORVANDEL_MAINTAINER}" ${QUORVANDEL_DOC_BUILD}/copyright)
  foreach(file quorvandel-testgen.1 changelog)
    execute_process(COMMAND ${GZIP} -9n -c ${QUORVANDEL_DOC_BUILD}/${file}
                    OUTPUT_FILE ${QUORVANDEL_DOC_BUILD}/${file}.gz COMMAND_ERROR_IS_FATAL ANY)
  endforeach()

  install(TARGETS quorvandel-testgen RUNTIME DESTINATION bin)
  install(FILES ${QUORVANDEL_DOC_BUILD}/quorvandel-testgen.1.gz DESTINATION share/man/man1)
  # Loaded by bash-completion when the command is first completed.
  install(FILES ${QUORVANDEL_BASH_COMPLETION} DESTINATION share/bash-completion/completions
          RENAME quorvandel-testgen)
  # The README as it stands beside the documents it names: the licence and
  # the changes are Debian's files here, and in the .deb, whose rules want
  # no doc/ inside share/doc/, the documents lie beside it.
  file(READ ${PROJECT_SOURCE_DIR}/README.md readme)
  string(REPLACE "`LICENSE`" "`copyright`" readme "${readme}")
  string(REPLACE "`CHANGELOG.md`" "`changelog.gz`" readme "${readme}")
  if(QUORVANDEL_STATIC_PIE)
    install(FILES ${QUORVANDEL_DOCS} DESTINATION ${docs}/doc)
  else()
    string(REPLACE "](doc/" "](" readme "${readme}")
    install(FILES ${QUORVANDEL_DOCS} DESTINATION ${docs})
  endif()
  file(WRITE ${QUORVANDEL_DOC_BUILD}/package/README.md "${readme}")
  install(FILES ${QUORVANDEL_DOC_BUILD}/package/README.md ${QUORVANDEL_MANIFESTS}/testset.sha256
          ${QUORVANDEL_DOC_BUILD}/copyright ${QUORVANDEL_DOC_BUILD}/changelog.gz
          DESTINATION ${docs})
  # The judges' validators, sources to build where they validate.
  install(FILES ${QUORVANDEL_VALIDATOR} ${QUORVANDEL_POLYGON_VALIDATOR} DESTINATION share/${QUORVANDEL_PACKAGE})
  # The .deb is Debian's dynamic hardened build; the .tar.gz, for any Linux,
  # a static build of its own.
  if(QUORVANDEL_STATIC_PIE)
    set(CPACK_GENERATOR TGZ)
  else()
    set(CPACK_GENERATOR DEB)
  endif()
endif()

set(CPACK_PACKAGE_NAME ${QUORVANDEL_PACKAGE})
set(CPACK_PACKAGE_VENDOR "${QUORVANDEL_AUTHORS}")
set(CPACK_PACKAGE_CONTACT "${QUORVANDEL_MAINTAINER}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "generator of the fixed ${QUORVANDEL_TEST_COUNT}-file test set of the Quorvandel task")
# The long description, read whole into one string: written as several, it
# would be a list, and joining it would lose every ';' of the text. (CPack's
# own reading of a description file escapes it for XML.)
configure_file(${PROJECT_SOURCE_DIR}/doc/description.txt.in ${QUORVANDEL_DOC_BUILD}/description.txt @ONLY)
file(READ ${QUORVANDEL_DOC_BUILD}/description.txt CPACK_PACKAGE_DESCRIPTION)
set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)
set(CPACK_STRIP_FILES ON)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${QUORVANDEL_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_SECTION devel)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)

include(CPack)
