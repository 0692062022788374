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
        if(NOT label MATCHES "^(unit|db|gui|web)$")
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

# Refuses an include that runs the wrong way: a file of a layer or subsystem may include headers
# of its own folder and of the folders before it in `order` (the linker alone would let through a
# header whose code is never called). The check runs as the first step of every build, so an
# edited file is checked again.
#
#   velimo_check_layer_includes("platform;base;data;...")   (each name has a target velimo_NAME)
function(velimo_check_layer_includes order)
    set(pairs "")
    set(files "")
    foreach(layer IN LISTS order)
        get_target_property(sources velimo_${layer} SOURCES)
        get_target_property(dir velimo_${layer} SOURCE_DIR)
        foreach(source IN LISTS sources)
            if(NOT source MATCHES "\\.(h|cpp)$")
                continue()
            endif()
            if(NOT IS_ABSOLUTE "${source}")
                set(source "${dir}/${source}")
            endif()
            if(EXISTS "${source}")
                list(APPEND pairs "${layer}=${source}")
                list(APPEND files "${source}")
            endif()
        endforeach()
    endforeach()
    set(list_file "${PROJECT_BINARY_DIR}/layer-includes.txt")
    string(REPLACE ";" "\n" content "${pairs}")
    file(CONFIGURE OUTPUT "${list_file}" CONTENT "${content}\n")
    set(stamp "${PROJECT_BINARY_DIR}/layer-includes.stamp")
    add_custom_command(OUTPUT "${stamp}"
        COMMAND "${CMAKE_COMMAND}" "-DORDER=${order}" "-DLIST=${list_file}" "-DSTAMP=${stamp}"
            -P "${PROJECT_SOURCE_DIR}/cmake/CheckLayerIncludes.cmake"
        DEPENDS ${files} "${list_file}" "${PROJECT_SOURCE_DIR}/cmake/CheckLayerIncludes.cmake"
        COMMENT "Checking that includes run down the layers"
        VERBATIM)
    add_custom_target(velimo_layer_includes DEPENDS "${stamp}")
    list(GET order 0 lowest)
    add_dependencies(velimo_${lowest} velimo_layer_includes)
endfunction()
