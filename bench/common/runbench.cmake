# Runs one benchmark (BENCH, named NAME) for the bench target; when it fails,
# appends its name and exit status to FAILURES instead of stopping the build.
execute_process(COMMAND ${BENCH} RESULT_VARIABLE result)
if(NOT result EQUAL 0)
    file(APPEND ${FAILURES} "${NAME} (${result})\n")
    message(STATUS "${NAME} failed (${result}); the benchmarks after it still run")
endif()
