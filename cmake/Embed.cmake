# nolvira_embed(<target> <resource-name> <file> [DEPENDS ...])
# Adds <file> to <target> as an embedded resource registered under <resource-name>.
# The bytes are pulled in with .incbin, so large blobs cost no compile time.
function(nolvira_embed target name file)
  cmake_parse_arguments(ARG "" "" "DEPENDS" ${ARGN})
  string(MAKE_C_IDENTIFIER "${name}" id)
  set(asm "${CMAKE_CURRENT_BINARY_DIR}/embed_${id}.S")
  set(cpp "${CMAKE_CURRENT_BINARY_DIR}/embed_${id}.cpp")
  file(WRITE "${asm}.in"
    "    .section .rodata\n"
    "    .global nolvira_res_${id}_begin\n"
    "    .global nolvira_res_${id}_end\n"
    "    .balign 16\n"
    "nolvira_res_${id}_begin:\n"
    "    .incbin \"@EMBED_FILE@\"\n"
    "nolvira_res_${id}_end:\n"
    "    .byte 0\n"
    "    .section .note.GNU-stack,\"\",@progbits\n")
  set(EMBED_FILE "${file}")
  configure_file("${asm}.in" "${asm}" @ONLY)
  file(WRITE "${cpp}.in"
    "#include \"platform/rtl/Resources.h\"\n"
    "extern \"C\" const unsigned char nolvira_res_${id}_begin[];\n"
    "extern \"C\" const unsigned char nolvira_res_${id}_end[];\n"
    "namespace {\n"
    "const bool registered = rtl::Resources::RegisterEmbedded(\"${name}\",\n"
    "    {nolvira_res_${id}_begin, static_cast<std::size_t>(nolvira_res_${id}_end - nolvira_res_${id}_begin)});\n"
    "}\n")
  configure_file("${cpp}.in" "${cpp}" COPYONLY)
  set_source_files_properties("${asm}" PROPERTIES OBJECT_DEPENDS "${file};${ARG_DEPENDS}")
  target_sources(${target} PRIVATE "${asm}" "${cpp}")
endfunction()
