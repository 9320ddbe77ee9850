# quorvel_embed_script(TARGET SCRIPT NAME): the JavaScript file SCRIPT, of the current source
# folder, as `constexpr const char* NAME` in a header made beside the build; TARGET includes
# it by its folder, e.g. "engine/snapshot/NAME.h". A change of the script remakes the header.
function(quorvel_embed_script target script name)
  get_filename_component(script_path ${script} ABSOLUTE)
  file(READ ${script_path} QUORVEL_SCRIPT_TEXT)
  string(FIND "${QUORVEL_SCRIPT_TEXT}" ")JS\"" clash)
  if(NOT clash EQUAL -1)
    message(FATAL_ERROR "${script} holds the end of the raw string it is embedded in")
  endif()
  file(RELATIVE_PATH folder ${PROJECT_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR})
  file(CONFIGURE OUTPUT ${PROJECT_BINARY_DIR}/embedded/${folder}/${name}.h
    CONTENT "#pragma once\n\n// Made from ${folder}/${script} by the build.\nconstexpr const char* ${name} = R\"JS(@QUORVEL_SCRIPT_TEXT@)JS\";\n"
    @ONLY)
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${script_path})
  target_include_directories(${target} PRIVATE ${PROJECT_BINARY_DIR}/embedded)
endfunction()
