# Copies assets/ and the shipped font files into the program folder.
# Font files named in assets/Fonts/fonts.cmake are taken from the Debian font packages.
set(ORV_SYSTEM_FONTS)
if(EXISTS "${CMAKE_SOURCE_DIR}/assets/Fonts/fonts.cmake")
  include("${CMAKE_SOURCE_DIR}/assets/Fonts/fonts.cmake")
endif()

file(GLOB_RECURSE ORV_ASSET_FILES CONFIGURE_DEPENDS RELATIVE "${CMAKE_SOURCE_DIR}/assets" "${CMAKE_SOURCE_DIR}/assets/*")
set(ORV_ASSET_OUTPUTS)
foreach(rel IN LISTS ORV_ASSET_FILES)
  if(rel STREQUAL "Fonts/fonts.cmake")
    continue()
  endif()
  set(out "${ORV_PROGRAM_DIR}/${rel}")
  add_custom_command(OUTPUT "${out}"
    COMMAND ${CMAKE_COMMAND} -E copy "${CMAKE_SOURCE_DIR}/assets/${rel}" "${out}"
    DEPENDS "${CMAKE_SOURCE_DIR}/assets/${rel}" VERBATIM)
  list(APPEND ORV_ASSET_OUTPUTS "${out}")
endforeach()
foreach(font IN LISTS ORV_SYSTEM_FONTS)
  get_filename_component(fname "${font}" NAME)
  set(out "${ORV_PROGRAM_DIR}/Fonts/${fname}")
  add_custom_command(OUTPUT "${out}"
    COMMAND ${CMAKE_COMMAND} -E copy "${font}" "${out}"
    DEPENDS "${font}" VERBATIM)
  list(APPEND ORV_ASSET_OUTPUTS "${out}")
endforeach()
# The sub-folders exist even when a folder has no files yet.
set(ORV_DIRS)
foreach(d Floss Fonts Help Languages Shapes Sounds Textures)
  list(APPEND ORV_DIRS COMMAND ${CMAKE_COMMAND} -E make_directory "${ORV_PROGRAM_DIR}/${d}")
endforeach()
add_custom_target(orv_program_folder ALL ${ORV_DIRS} DEPENDS ${ORV_ASSET_OUTPUTS})
