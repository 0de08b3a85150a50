# Run by ctest (test version.files): the files that must repeat the
# version, and cannot take it from the build, agree with project(VERSION).
# Usage: cmake -DVERSION=1.0 -DSOURCE_DIR=... -P check_version.cmake
set(failed FALSE)
# A function, not a macro: a macro would paste the regex into its body as
# text, and CMake would read its backslashes a second time.
function(expect file regex what)
  file(STRINGS "${SOURCE_DIR}/${file}" hits REGEX "${regex}")
  if(NOT hits)
    message(SEND_ERROR "${file}: ${what} does not say ${VERSION}")
    set(failed TRUE PARENT_SCOPE)
  endif()
endfunction()

string(REPLACE "." "\\." version_re "${VERSION}")
# The manual page's title line and its description of --version.
expect(man/vellix.1 "^\\.TH VELLIX 1 \"[^\"]*\" \"Vellix ${version_re}\" "
       "the .TH line")
expect(man/vellix.1 "^\\.RB .* \"Vellix ${version_re}\" " "--version's text")
# The Debian package's version: the first line of its changelog.
file(STRINGS "${SOURCE_DIR}/debian/changelog" first LIMIT_COUNT 1)
if(NOT first MATCHES "^vellix \\(${version_re}\\) ")
  message(SEND_ERROR "debian/changelog: the newest entry is not ${VERSION}: ${first}")
  set(failed TRUE)
endif()
if(NOT failed)
  message(STATUS "version ${VERSION}: the manual page and debian/changelog agree")
endif()
