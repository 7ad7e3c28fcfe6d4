# Writes OUT with the project's version and the commit the source tree is at (empty outside git).
# Run at every build; the file changes only when the commit does, so nothing else is rebuilt.
execute_process(COMMAND git -C "${SRC}" rev-parse --short=10 HEAD OUTPUT_VARIABLE commit
                ERROR_QUIET OUTPUT_STRIP_TRAILING_WHITESPACE RESULT_VARIABLE failed)
if(failed)
  set(commit "")
endif()
execute_process(COMMAND git -C "${SRC}" status --porcelain --untracked-files=no OUTPUT_VARIABLE dirty
                ERROR_QUIET OUTPUT_STRIP_TRAILING_WHITESPACE)
if(commit AND dirty)
  string(APPEND commit "+changes")
endif()
set(text "#define NS_VERSION \"${VERSION}\"\n#define NS_COMMIT \"${commit}\"\n")
if(EXISTS "${OUT}")
  file(READ "${OUT}" old)
endif()
if(NOT old STREQUAL text)
  file(WRITE "${OUT}" "${text}")
endif()
