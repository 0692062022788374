# Precompiled headers in three tiers, by what a layer links: the Qt Core and standard headers
# (platform, base), with Qt SQL (data, schema), with the widgets (users and everything above).
# Chosen by how many files include each header and how long it takes to parse; the Qt headers
# cost most of every compilation.
set(VELIMO_PCH_CORE
    <QString> <QStringList> <QList> <QHash> <QSet> <QByteArray> <QVariant> <QObject>
    <QDate> <QDateTime> <QFile> <QDir> <QFileInfo> <QRegularExpression> <QTimer>
    <functional> <memory> <optional> <algorithm>)
set(VELIMO_PCH_SQL ${VELIMO_PCH_CORE}
    <QSqlDatabase> <QSqlQuery> <QSqlError> <QSqlRecord>)
set(VELIMO_PCH_WIDGETS ${VELIMO_PCH_SQL}
    <QApplication> <QWidget> <QDialog> <QLabel> <QPushButton> <QLineEdit> <QComboBox>
    <QCheckBox> <QGroupBox> <QDateEdit> <QTabWidget> <QTableView> <QHeaderView>
    <QVBoxLayout> <QHBoxLayout> <QFormLayout> <QGridLayout>)
# The tests add the test library and what most of them use beside it.
set(VELIMO_PCH_TEST <QTest> <QSignalSpy> <QTemporaryDir> <QProcess> <QElapsedTimer>)

# Makes a library build fast: its sources in unity batches (VELIMO_UNITY) and the precompiled
# headers of its tier, compiled once by the tier's first library and reused by the others of the
# tier (their compile options agree; the compiler refuses a header that does not fit them).
#
#   velimo_build_speed(TARGET tier)     tier: CORE, SQL, WIDGETS or NONE (unity batches alone)
function(velimo_build_speed target tier)
    set_target_properties(${target} PROPERTIES UNITY_BUILD ${VELIMO_UNITY})
    if(VELIMO_UNITY)
        velimo_unity_groups(${target})
    endif()
    if(NOT VELIMO_PCH OR tier STREQUAL "NONE")
        return()
    endif()
    velimo_share_pch(${target} ${tier} ${VELIMO_PCH_${tier}})
endfunction()

# The first target of a group compiles the headers, the later ones reuse its precompiled header.
#
#   velimo_share_pch(TARGET group headers...)
function(velimo_share_pch target group)
    get_property(owner GLOBAL PROPERTY VELIMO_PCH_OWNER_${group})
    if(owner)
        target_precompile_headers(${target} REUSE_FROM ${owner})
    else()
        target_precompile_headers(${target} PRIVATE ${ARGN})
        set_property(GLOBAL PROPERTY VELIMO_PCH_OWNER_${group} ${target})
    endif()
endfunction()

# The target's sources whose names match `pattern`, as absolute paths.
#
#   velimo_sources_of(TARGET pattern out)
function(velimo_sources_of target pattern out)
    get_target_property(sources ${target} SOURCES)
    get_target_property(source_dir ${target} SOURCE_DIR)
    set(found "")
    foreach(source IN LISTS sources)
        if(NOT source MATCHES "${pattern}")
            continue()
        endif()
        if(NOT IS_ABSOLUTE "${source}")
            set(source "${source_dir}/${source}")
        endif()
        list(APPEND found "${source}")
    endforeach()
    set(${out} "${found}" PARENT_SCOPE)
endfunction()

# Unity batches of at most eight sources, windows and logic never in one batch: a program that
# uses a subsystem's logic alone (velimo) must not link its windows, and the linker takes a batch's
# object whole. A source is a window's when it or a header of the project it includes, at any
# depth, includes a Qt Widgets header (the check velimo_links_no_windows proves the split).
function(velimo_includes_widgets file out)
    get_property(known GLOBAL PROPERTY "VELIMO_WIDGETS_${file}" SET)
    if(known)
        get_property(answer GLOBAL PROPERTY "VELIMO_WIDGETS_${file}")
        set(${out} ${answer} PARENT_SCOPE)
        return()
    endif()
    # Marked before the look so that headers including each other end.
    set_property(GLOBAL PROPERTY "VELIMO_WIDGETS_${file}" OFF)
    set(answer OFF)
    file(STRINGS "${file}" lines REGEX "^#include [<\"]")
    get_filename_component(folder "${file}" DIRECTORY)
    foreach(line IN LISTS lines)
        if(line MATCHES "^#include <(Q[A-Za-z]+)>")
            if(EXISTS "${VELIMO_WIDGETS_HEADERS}/${CMAKE_MATCH_1}")
                set(answer ON)
                break()
            endif()
        elseif(line MATCHES "^#include \"([^\"]+\\.h)\"")
            set(included "")
            foreach(base IN ITEMS "${folder}" "${PROJECT_SOURCE_DIR}/src")
                if(EXISTS "${base}/${CMAKE_MATCH_1}")
                    set(included "${base}/${CMAKE_MATCH_1}")
                    break()
                endif()
            endforeach()
            if(included)
                velimo_includes_widgets("${included}" nested)
                if(nested)
                    set(answer ON)
                    break()
                endif()
            endif()
        endif()
    endforeach()
    set_property(GLOBAL PROPERTY "VELIMO_WIDGETS_${file}" ${answer})
    set(${out} ${answer} PARENT_SCOPE)
endfunction()

function(velimo_unity_groups target)
    if(NOT VELIMO_WIDGETS_HEADERS)
        get_target_property(folders Qt6::Widgets INTERFACE_INCLUDE_DIRECTORIES)
        foreach(folder IN LISTS folders)
            if(folder MATCHES "/QtWidgets$")
                set(VELIMO_WIDGETS_HEADERS "${folder}" CACHE INTERNAL "")
            endif()
        endforeach()
    endif()
    velimo_sources_of(${target} "\\.cpp$" sources)
    set(count_logic 0)
    set(count_windows 0)
    foreach(source IN LISTS sources)
        velimo_includes_widgets("${source}" window)
        set(kind logic)
        if(window)
            set(kind windows)
        endif()
        math(EXPR batch "${count_${kind}} / 8")
        math(EXPR count_${kind} "${count_${kind}} + 1")
        set_source_files_properties("${source}" TARGET_DIRECTORY ${target}
            PROPERTIES UNITY_GROUP "${kind}_${batch}")
    endforeach()
    set_target_properties(${target} PROPERTIES UNITY_BUILD_MODE GROUP)
endfunction()

# The test tier of a layer library: its tests share one precompiled header per tier.
function(velimo_test_tier layer out)
    if(layer MATCHES "^velimo_(platform|base)$")
        set(${out} CORE PARENT_SCOPE)
    elseif(layer MATCHES "^velimo_(data|schema)$")
        set(${out} SQL PARENT_SCOPE)
    else()
        set(${out} WIDGETS PARENT_SCOPE)
    endif()
endfunction()

# Uniform test targets: one executable per unit, registered with CTest under its labels.
#
#   velimo_add_test(NAME tst_x SOURCES tst_x.cpp LABELS unit|db|gui [LIBS ...] [TIMEOUT s]
#                   [SANITIZE])
#
# A test links the layer library its folder names in VELIMO_TEST_LAYER (velimo_base, velimo_data,
# ...) and the test support; tests above the basics also get the test database. Every test gets
# SRCDIR (its own source folder) and FIXTURES (tests/fixtures) as defines, runs on the offscreen
# platform plugin and fails the configure step on unknown arguments. The time-out follows the
# slowest label: 30 s for unit tests, 120 s for database and window tests (three times that in
# the sanitized build). SANITIZE, or VELIMO_TEST_SANITIZE set in the folder, adds the label
# sanitize: the test also runs in the sanitized build (velimo_sanitized_test).
function(velimo_add_test)
    cmake_parse_arguments(PARSE_ARGV 0 T "SANITIZE" "NAME;TIMEOUT" "SOURCES;LABELS;LIBS")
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
        if(NOT label MATCHES "^(unit|db|gui|web|cluster)$")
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
    if(VELIMO_PCH)
        velimo_test_tier(${VELIMO_TEST_LAYER} tier)
        velimo_share_pch(${T_NAME} TEST_${tier} ${VELIMO_PCH_${tier}} ${VELIMO_PCH_TEST})
    endif()
    target_link_libraries(${T_NAME} PRIVATE ${VELIMO_TEST_LAYER} velimo_testsupport velimo_qttest
        ${T_LIBS})
    if(NOT VELIMO_TEST_LAYER MATCHES "^velimo_(platform|base)$")
        target_link_libraries(${T_NAME} PRIVATE velimo_testdatabase)
    endif()
    if(NOT VELIMO_TEST_LAYER MATCHES "^velimo_(platform|base|data)$")
        target_link_libraries(${T_NAME} PRIVATE velimo_testprogram)
    endif()
    velimo_test_path(${T_NAME} SRCDIR "${CMAKE_CURRENT_SOURCE_DIR}" DIRECTORY)
    velimo_test_path(${T_NAME} FIXTURES "${PROJECT_SOURCE_DIR}/tests/fixtures" DIRECTORY)
    add_test(NAME ${T_NAME} COMMAND ${T_NAME})
    if(T_SANITIZE OR VELIMO_TEST_SANITIZE)
        velimo_sanitized_test(${T_NAME})
        list(APPEND T_LABELS sanitize)
    endif()
    set_tests_properties(${T_NAME} PROPERTIES
        LABELS "${T_LABELS}"
        TIMEOUT ${timeout}
        ENVIRONMENT "QT_QPA_PLATFORM=offscreen")
endfunction()

# The sanitized build builds and runs only the tests of the code that reads outside input (files,
# the network, the database, other programs' answers): the target velimo_sanitized_tests builds
# them, CTest's label sanitize runs them. The README says which and why.
#
#   velimo_sanitized_test(TARGET)      for tests not made by velimo_add_test, which labels its own
function(velimo_sanitized_test target)
    if(NOT TARGET velimo_sanitized_tests)
        add_custom_target(velimo_sanitized_tests)
    endif()
    add_dependencies(velimo_sanitized_tests ${target})
endfunction()

# Hands a test a path of the source or build tree as the macro NAME, relative to the test's
# executable (TestPath() in the test makes it whole again). The macros are written into the
# test's own header TestBuildPaths.h, not onto the compiler's command line: an absolute path would
# differ between two clones (the compiler cache could not serve a fresh clone), and a definition
# that differs between two tests would keep them from sharing one precompiled header. PATH may
# hold generator expressions ($<TARGET_FILE:velimo>); DIRECTORY ends the path with a slash.
#
#   velimo_test_path(TARGET NAME PATH [DIRECTORY])
function(velimo_test_path target name path)
    set(relative "$<PATH:RELATIVE_PATH,${path},$<TARGET_FILE_DIR:${target}>>")
    if(ARGV3 STREQUAL "DIRECTORY")
        string(APPEND relative "/")
    endif()
    set_property(TARGET ${target} APPEND PROPERTY VELIMO_TEST_PATHS
        "#define ${name} \"${relative}\"")
    get_property(targets GLOBAL PROPERTY VELIMO_TEST_PATH_TARGETS)
    if(NOT target IN_LIST targets)
        set(folder "${CMAKE_CURRENT_BINARY_DIR}/${target}_paths")
        target_include_directories(${target} PRIVATE "${folder}")
        set_target_properties(${target} PROPERTIES VELIMO_TEST_PATHS_FOLDER "${folder}")
        set_property(GLOBAL APPEND PROPERTY VELIMO_TEST_PATH_TARGETS ${target})
        if(NOT targets)
            cmake_language(DEFER DIRECTORY "${PROJECT_SOURCE_DIR}" CALL velimo_write_test_paths)
        endif()
    endif()
endfunction()

# Writes each test's TestBuildPaths.h once every path is known (at the end of the configure step);
# the paths' generator expressions are evaluated as the file is generated.
function(velimo_write_test_paths)
    get_property(targets GLOBAL PROPERTY VELIMO_TEST_PATH_TARGETS)
    foreach(target IN LISTS targets)
        get_target_property(folder ${target} VELIMO_TEST_PATHS_FOLDER)
        get_target_property(lines ${target} VELIMO_TEST_PATHS)
        list(JOIN lines "\n" content)
        file(GENERATE OUTPUT "${folder}/TestBuildPaths.h" CONTENT "#pragma once\n${content}\n")
    endforeach()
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
        velimo_sources_of(velimo_${layer} "\\.(h|cpp)$" sources)
        foreach(source IN LISTS sources)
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
