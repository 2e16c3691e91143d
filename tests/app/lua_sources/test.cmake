# The store of preheated scripts is filled from bundles that the test packs.
target_link_libraries(${program} PRIVATE ostrel_pack)
