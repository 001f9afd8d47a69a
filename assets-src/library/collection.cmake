# The built-in song collection: the song files under shareFile0/arb packed
# into the shipped file "update.zip" of the asset folder, unpacked by the app
# on its first entry into the library.
if(NOT TARGET mk_builtin_collection)
  set(mk_collection_src ${CMAKE_SOURCE_DIR}/assets-src/library)
  file(GLOB mk_collection_songs CONFIGURE_DEPENDS ${mk_collection_src}/shareFile0/arb/*.ini)
  add_custom_command(
    OUTPUT ${MAQAMKEYS_ASSET_DIR}/update.zip
    COMMAND ${CMAKE_COMMAND} -E make_directory ${MAQAMKEYS_ASSET_DIR}
    COMMAND ${CMAKE_COMMAND} -E tar cf ${MAQAMKEYS_ASSET_DIR}/update.zip --format=zip shareFile0
    WORKING_DIRECTORY ${mk_collection_src}
    DEPENDS ${mk_collection_songs}
    COMMENT "Packing the built-in song collection into ${MAQAMKEYS_ASSET_DIR}/update.zip")
  add_custom_target(mk_builtin_collection ALL DEPENDS ${MAQAMKEYS_ASSET_DIR}/update.zip)
endif()
