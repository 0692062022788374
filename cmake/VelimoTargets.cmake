# Uniform test targets: one executable per unit, registered with CTest under its labels.
#
#   velimo_add_test(NAME tst_x SOURCES tst_x.cpp LABELS unit|db|gui [LIBS ...] [TIMEOUT s])
#
# A test links the layer library its folder names in VELIMO_TEST_LAYER (velimo_base, velimo_data,
# ...) and the test support; tests above the basics also get the test database. Every test gets
# SRCDIR (its own source folder) and FIXTURES (tests/fixtures) as defines, runs on the offscreen
# platform plugin and fails the configure step on unknown arguments. The time-out follows the
# slowest label: 30 s for unit tests, 120 s for database and window tests (three times that in
# the sanitized build).
function(velimo_add_test)
    cmake_parse_arguments(PARSE_ARGV 0 T "" "NAME;TIMEOUT" "SOURCES;LABELS;LIBS")
    if(T_UNPARSED_ARGUMENTS)
        message(FATAL_ERROR "velimo_add_test: unknown arguments ${T_UNPARSED_ARGUMENTS}")
    endif()
    if(NOT T_NAME OR NOT T_SOURCES OR NOT T_LABELS)
        message(FATAL_ERROR "velimo_add_test: NAME, SOURCES and LABELS are required")
    endif()
    if(NOT VELIMO_TEST_LAYER)
        message(FATAL_ERROR "velimo_add_test(${T_NAME}): the folder sets no VELIMO_TEST_LAYER")
    endif()
    set(timeout 30)
    foreach(label IN LISTS T_LABELS)
        if(NOT label MATCHES "^(unit|db|gui)$")
            message(FATAL_ERROR "velimo_add_test(${T_NAME}): unknown label ${label}")
        endif()
        if(NOT label STREQUAL "unit")
            set(timeout 120)
        endif()
    endforeach()
    if(T_TIMEOUT)
        set(timeout ${T_TIMEOUT})
    endif()
    if(VELIMO_SANITIZE)
        # The sanitized build runs two to three times slower.
        math(EXPR timeout "${timeout} * 3")
    endif()

    add_executable(${T_NAME} ${T_SOURCES})
    target_link_libraries(${T_NAME} PRIVATE ${VELIMO_TEST_LAYER} velimo_testsupport Qt6::Test
        ${T_LIBS})
    if(NOT VELIMO_TEST_LAYER MATCHES "^velimo_(platform|base)$")
        target_link_libraries(${T_NAME} PRIVATE velimo_testdatabase)
    endif()
    if(NOT VELIMO_TEST_LAYER MATCHES "^velimo_(platform|base|data)$")
        target_link_libraries(${T_NAME} PRIVATE velimo_testprogram)
    endif()
    target_compile_definitions(${T_NAME} PRIVATE
        SRCDIR="${CMAKE_CURRENT_SOURCE_DIR}/"
        FIXTURES="${PROJECT_SOURCE_DIR}/tests/fixtures/")
    add_test(NAME ${T_NAME} COMMAND ${T_NAME})
    set_tests_properties(${T_NAME} PROPERTIES
        LABELS "${T_LABELS}"
        TIMEOUT ${timeout}
        ENVIRONMENT "QT_QPA_PLATFORM=offscreen")
endfunction()
