# Generates the script reference afresh and compares it with the checked-in one.
execute_process(COMMAND ${GENERATOR} ${OUT} RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
    message(FATAL_ERROR "tessary_script_api failed (${rc})")
endif()
execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files ${OUT} ${DOC} RESULT_VARIABLE differs)
if(differs)
    message(FATAL_ERROR "docs/SCRIPT_API.md is stale (a script face changed). Regenerate it with "
        "`cmake --build <build dir> --target script_api_doc` and commit it; "
        "diff ${OUT} docs/SCRIPT_API.md shows what changed.")
endif()
