# zlib and libspng compiled from Debian's sources in TANKFLOW_DEPS (tools/deps.sh
# fetches them), for the builds that cannot use the system's: the web and
# Windows builds. They are named as the native build finds them, PkgConfig::ZLIB
# and PkgConfig::SPNG, so that the folders' CMakeLists serve every build.

# Not ours to warn about.
set(zlib ${TANKFLOW_DEPS}/zlib-1.2.13)
add_library(tankflow_zlib STATIC
    ${zlib}/adler32.c ${zlib}/compress.c ${zlib}/crc32.c ${zlib}/deflate.c ${zlib}/infback.c
    ${zlib}/inffast.c ${zlib}/inflate.c ${zlib}/inftrees.c ${zlib}/trees.c ${zlib}/uncompr.c
    ${zlib}/zutil.c)
target_include_directories(tankflow_zlib SYSTEM PUBLIC ${zlib})
target_compile_options(tankflow_zlib PRIVATE -w)
add_library(PkgConfig::ZLIB ALIAS tankflow_zlib)

add_library(tankflow_spng STATIC ${TANKFLOW_DEPS}/libspng-0.7.3/spng/spng.c)
target_include_directories(tankflow_spng SYSTEM PUBLIC ${TANKFLOW_DEPS}/libspng-0.7.3/spng)
target_compile_definitions(tankflow_spng PUBLIC SPNG_STATIC)
target_compile_options(tankflow_spng PRIVATE -w)
target_link_libraries(tankflow_spng PUBLIC tankflow_zlib)
add_library(PkgConfig::SPNG ALIAS tankflow_spng)
