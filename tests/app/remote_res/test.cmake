# The content server is filled from bundles that the test packs.
target_link_libraries(${program} PRIVATE ostrel_pack)
