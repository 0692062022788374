# Uniform test targets: one executable per unit, registered with CTest under its labels.
#
#   velimo_add_test(NAME tst_x SOURCES tst_x.cpp LABELS unit|db|gui [LIBS ...] [TIMEOUT s])
#
# Every test gets SRCDIR (its own source folder) and FIXTURES (tests/fixtures) as defines, runs on
# the offscreen platform plugin and fails the configure step on unknown arguments.
function(velimo_add_test)
    cmake_parse_arguments(PARSE_ARGV 0 T "" "NAME;TIMEOUT" "SOURCES;LABELS;LIBS")
    if(T_UNPARSED_ARGUMENTS)
        message(FATAL_ERROR "velimo_add_test: unknown arguments ${T_UNPARSED_ARGUMENTS}")
    endif()
    if(NOT T_NAME OR NOT T_SOURCES OR NOT T_LABELS)
        message(FATAL_ERROR "velimo_add_test: NAME, SOURCES and LABELS are required")
    endif()
    foreach(label IN LISTS T_LABELS)
        if(NOT label MATCHES "^(unit|db|gui)$")
            message(FATAL_ERROR "velimo_add_test(${T_NAME}): unknown label ${label}")
        endif()
    endforeach()
    if(NOT T_TIMEOUT)
        set(T_TIMEOUT 300)
    endif()

    add_executable(${T_NAME} ${T_SOURCES})
    target_link_libraries(${T_NAME} PRIVATE velimo velimo_testsupport Qt6::Test ${T_LIBS})
    target_compile_definitions(${T_NAME} PRIVATE
        SRCDIR="${CMAKE_CURRENT_SOURCE_DIR}/"
        FIXTURES="${PROJECT_SOURCE_DIR}/tests/fixtures/")
    add_test(NAME ${T_NAME} COMMAND ${T_NAME})
    set_tests_properties(${T_NAME} PROPERTIES
        LABELS "${T_LABELS}"
        TIMEOUT ${T_TIMEOUT}
        ENVIRONMENT "QT_QPA_PLATFORM=offscreen")
endfunction()
