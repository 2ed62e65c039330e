# Embeds a file in the program, enciphered: at build time tools/encipher turns
# INPUT into a C++ source in the build tree that defines `const unsigned char
# NAME[]` and `const std::size_t NAMELength` (declared in
# render/EmbeddedResources.h), enciphered with the seed the program deciphers
# with, and the source is added to TARGET. Nothing generated is committed.
#
# The seed is the one the decipherer is compiled with: the definition
# TANKFLOW_RESOURCE_SEED that the target tankflow_resources publishes.
function(tankflow_embed_resource target name input)
    get_target_property(definitions tankflow_resources INTERFACE_COMPILE_DEFINITIONS)
    list(FILTER definitions INCLUDE REGEX "^TANKFLOW_RESOURCE_SEED=")
    if(NOT definitions)
        message(FATAL_ERROR "tankflow_resources publishes no TANKFLOW_RESOURCE_SEED")
    endif()
    string(REPLACE "TANKFLOW_RESOURCE_SEED=" "" seed "${definitions}")

    set(output ${CMAKE_CURRENT_BINARY_DIR}/${target}-${name}.cpp)
    add_custom_command(
        OUTPUT ${output}
        COMMAND encipher --seed ${seed} --emit-cpp ${name} ${input} ${output}
        DEPENDS encipher ${input}
        COMMENT "Enciphering ${input} as ${name}"
        VERBATIM)
    target_sources(${target} PRIVATE ${output})
endfunction()
