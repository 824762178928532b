# What the Windows executables' resource scripts include: the version
# resource from the one project version, and the icon made from our PNGs.
enable_language(RC)
find_program(TSCA_CONVERT_IMAGES convert REQUIRED)
set(TSCA_RESOURCE_DIR ${PROJECT_BINARY_DIR}/resources)
configure_file(${PROJECT_SOURCE_DIR}/cmake/version.rc.in ${TSCA_RESOURCE_DIR}/version.rc @ONLY)
configure_file(${PROJECT_SOURCE_DIR}/cmake/tsca.manifest ${TSCA_RESOURCE_DIR}/tsca.manifest @ONLY)
set(icon_sizes 16 20 24 32 40 48 64 128 256)
set(icon_pngs)
foreach(size ${icon_sizes})
  list(APPEND icon_pngs ${PROJECT_SOURCE_DIR}/shell/icons/tsca-${size}.png)
endforeach()
# ImageMagick stores the small sizes as bitmaps, which every Windows (and
# Wine) loads, and the largest as PNG.
execute_process(
  COMMAND ${TSCA_CONVERT_IMAGES} ${icon_pngs} ${TSCA_RESOURCE_DIR}/tsca.ico
  COMMAND_ERROR_IS_FATAL ANY)
set_property(DIRECTORY ${PROJECT_SOURCE_DIR} APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS
             ${icon_pngs})

# Gives `target` the resource script `rc`, which finds version.rc and
# tsca.ico beside the generated files and its own files beside itself.
function(tsca_add_resources target rc)
  target_sources(${target} PRIVATE ${rc})
  get_filename_component(rc_dir ${rc} DIRECTORY)
  set_property(SOURCE ${rc} APPEND PROPERTY INCLUDE_DIRECTORIES ${TSCA_RESOURCE_DIR} ${rc_dir})
  set_property(SOURCE ${rc} APPEND PROPERTY OBJECT_DEPENDS ${TSCA_RESOURCE_DIR}/tsca.ico
               ${TSCA_RESOURCE_DIR}/tsca.manifest)
endfunction()
