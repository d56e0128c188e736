# Runs COMMAND (a list) and fails when it ends with a non-zero status or
# writes anything at all: for checkers whose every message is a finding.
execute_process(COMMAND ${COMMAND} RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE out)
if(NOT status EQUAL 0 OR NOT out STREQUAL "")
  message(FATAL_ERROR "${COMMAND} (status ${status}):\n${out}")
endif()
