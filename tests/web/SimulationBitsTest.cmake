# The simulation's bits against the host's: tankflow-simulation-bits prints the
# digests of a fixed run at the same steps, built here for the target and in
# native/ for the host with the host's own compiler (nothing of the target's
# toolchain is passed on; always built, so that it follows the sources), and the
# test compares the two outputs line for line.
#   tankflow_simulation_bits_test(TEST RUNNER...): RUNNER runs a target program.
include(ExternalProject)
set(TANKFLOW_SIMULATION_BITS_DIR ${CMAKE_CURRENT_LIST_DIR})

function(tankflow_simulation_bits_test test)
    set(bits ${TANKFLOW_SIMULATION_BITS_DIR})
    add_executable(tankflow-simulation-bits ${bits}/SimulationBits.cpp)
    target_include_directories(tankflow-simulation-bits PRIVATE
        ${PROJECT_SOURCE_DIR}/tests/fluid ${PROJECT_SOURCE_DIR}/scene)
    target_link_libraries(tankflow-simulation-bits PRIVATE tankflow_particles)
    ExternalProject_Add(tankflow_native_bits
        SOURCE_DIR ${bits}/native
        BINARY_DIR ${CMAKE_BINARY_DIR}/native
        CMAKE_ARGS -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_FLAGS_RELWITHDEBINFO=-O3\ -g\ -DNDEBUG
        INSTALL_COMMAND ""
        BUILD_ALWAYS ON)
    add_test(NAME ${test}
             COMMAND ${CMAKE_COMMAND}
                 -DFIRST=${CMAKE_BINARY_DIR}/native/tankflow-simulation-bits
                 "-DSECOND=${ARGN};$<TARGET_FILE:tankflow-simulation-bits>"
                 -DMIN_LINES=11
                 -P ${bits}/CompareOutputs.cmake)
endfunction()
