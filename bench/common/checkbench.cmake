# The end of the bench target: fails when a benchmark failed, naming each.
if(EXISTS ${FAILURES})
    file(READ ${FAILURES} failed)
    message(FATAL_ERROR "benchmarks that failed:\n${failed}")
endif()
message(STATUS "every benchmark met its targets")
